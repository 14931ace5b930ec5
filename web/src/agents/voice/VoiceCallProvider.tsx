// Voice calls with agents. For now it holds the voice status and the one hook a huddle
// registers: a call starting first takes the user out of any huddle.
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from "react";

export interface VoiceStatus {
  /** The server's voice link can carry calls. */
  available: boolean;
  /** The longest call allowed, in seconds; null when unknown. */
  maxSeconds: number | null;
}

/** Leaves the huddle the user is in; true when it started leaving. */
export type HuddleHook = () => boolean;

export interface VoiceCallValue {
  status: VoiceStatus | null;
  refreshStatus(): void;
  /** The open call; none until calls are built. */
  view: null;
  hangUp(): void;
  /** Registers the huddle's hook; returns its removal. */
  registerHuddleHook(hook: HuddleHook): () => void;
  /** Run before a call starts: leaves the huddle; true when it started leaving. */
  leaveHuddle(): boolean;
}

const VoiceCallContext = createContext<VoiceCallValue | null>(null);

export function VoiceCallProvider({
  loadStatus,
  children,
}: {
  /** Reads the voice status from the server. */
  loadStatus?: () => Promise<VoiceStatus>;
  children: ReactNode;
}) {
  const [status, setStatus] = useState<VoiceStatus | null>(null);
  const hook = useRef<HuddleHook | null>(null);
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const refreshStatus = useCallback(() => {
    if (!loadStatus) return;
    loadStatus().then(
      (next) => alive.current && setStatus(next),
      () => {},
    );
  }, [loadStatus]);
  useEffect(refreshStatus, [refreshStatus]);

  const registerHuddleHook = useCallback((next: HuddleHook) => {
    hook.current = next;
    return () => {
      if (hook.current === next) hook.current = null;
    };
  }, []);

  const leaveHuddle = useCallback(() => hook.current?.() ?? false, []);

  const value = useMemo<VoiceCallValue>(
    () => ({
      status,
      refreshStatus,
      view: null,
      hangUp: () => {},
      registerHuddleHook,
      leaveHuddle,
    }),
    [status, refreshStatus, registerHuddleHook, leaveHuddle],
  );
  return <VoiceCallContext.Provider value={value}>{children}</VoiceCallContext.Provider>;
}

/** The voice calls, or null outside a `VoiceCallProvider`. */
export function useVoiceCalls(): VoiceCallValue | null {
  return useContext(VoiceCallContext);
}
