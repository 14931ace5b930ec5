// The app's one open call with an agent: the voice status, starting and ending calls, the
// call card's updates, and the hook a huddle registers so that a call starting first takes
// the user out of the huddle.
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from "react";
import { desktop } from "../../desktop";
import { callRefusal, openCallMicrophone } from "../../lib/media";
import { displayName, useLive, useLiveWorkspace, useRoomMessages } from "../../lib/live";
import { useToast } from "../../ui/Toast";
import type { SetupForm } from "../wizard/setupCallHost";
import { createVoiceApi, readStatus } from "./client";
import { callPermissions } from "./permissions";
import { LEFT_HUDDLE } from "./phrases";
import { CallSession, type CallSetup, type SessionDeps } from "./session";
import {
  DEFAULT_CALL_MINUTES,
  isOpen,
  type CallRecord,
  type CallView,
  type VoiceStatus,
} from "./types";

export type { VoiceStatus } from "./types";

/** Leaves the huddle the user is in; true when it started leaving. */
export type HuddleHook = () => boolean;

export interface VoiceCallValue {
  /** The voice status; null while the workspace has no voice. */
  status: VoiceStatus | null;
  /** The current call's view, open or just ended; null when there is none. */
  view: CallView | null;
  session: CallSession | null;
  callAgent(roomId: string, agentId: string, agentName: string): void;
  startSetup(form: SetupForm): void;
  hangUp(): void;
  /** Forgets a call that has ended or failed. */
  dismiss(): void;
  setMuted(muted: boolean): void;
  /** A hook: a call surface registers itself while it is shown. */
  useSurface(): void;
  /** How many call surfaces are shown. */
  surfaces: number;
  refreshStatus(): void;
  /** Whether each agent looked up takes calls; absent until known. */
  agentCalls: ReadonlyMap<string, boolean>;
  /** Reads whether an agent takes calls, into `agentCalls`. */
  loadAgentCalls(agentId: string): void;
  /** Records an agent's "Takes calls" as its settings were read or saved. */
  noteAgentCalls(agentId: string, calls: boolean): void;
  /** Registers the huddle's hook; returns its removal. */
  registerHuddleHook(hook: HuddleHook): () => void;
  /** Run before a call starts: leaves the huddle; true when it started leaving. */
  leaveHuddle(): boolean;
}

const VoiceCallContext = createContext<VoiceCallValue | null>(null);

const NO_VIEW = () => null;
const NO_SUBSCRIBE = () => () => {};

export interface VoiceCallProviderProps {
  /** Reads the voice status; the voice client's by default. */
  loadStatus?: () => Promise<VoiceStatus>;
  /** For tests: what a session runs on; the page's devices and the workspace's client else. */
  sessionDeps?: Partial<SessionDeps>;
  children: ReactNode;
}

export function VoiceCallProvider({ loadStatus, sessionDeps, children }: VoiceCallProviderProps) {
  const live = useLiveWorkspace();
  const toast = useToast();
  const voiceOn = useLive((s) => s.workspace?.capabilities?.voice === true);
  const [status, setStatus] = useState<VoiceStatus | null>(null);
  const [session, setSession] = useState<CallSession | null>(null);
  const [surfaces, setSurfaces] = useState(0);
  const [agentCalls, setAgentCalls] = useState<ReadonlyMap<string, boolean>>(() => new Map());
  const hook = useRef<HuddleHook | null>(null);
  const current = useRef<CallSession | null>(null);
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const api = useMemo(() => createVoiceApi(live.api), [live.api]);
  const load = useMemo(
    () => loadStatus ?? (() => api.status().then(readStatus)),
    [loadStatus, api],
  );

  const refreshStatus = useCallback(() => {
    if (!voiceOn) return;
    load().then(
      (next) => alive.current && setStatus(next),
      () => {},
    );
  }, [load, voiceOn]);
  useEffect(() => {
    if (voiceOn) refreshStatus();
    else setStatus(null);
  }, [voiceOn, refreshStatus]);

  const noteAgentCalls = useCallback((agentId: string, calls: boolean) => {
    setAgentCalls((now) => (now.get(agentId) === calls ? now : new Map(now).set(agentId, calls)));
  }, []);
  const loadAgentCalls = useCallback(
    (agentId: string) => {
      api.agentVoice(agentId).then(
        (settings) => alive.current && noteAgentCalls(agentId, settings.calls !== false),
        // Unreadable settings leave the choice to the server, which says why it refuses a call.
        () => alive.current && noteAgentCalls(agentId, true),
      );
    },
    [api, noteAgentCalls],
  );

  const deps = useMemo<SessionDeps>(() => {
    const platform = desktop.platform;
    return {
      api,
      refusal: () => callRefusal(platform),
      openMicrophone: () => openCallMicrophone(platform),
      // The link's chunk comes with the first call.
      openLink: (connect, mic, onEvent, onFail) =>
        import("./link").then(({ openVoiceLink }) => openVoiceLink(connect, mic, onEvent, onFail)),
      clock: live.page,
      ...sessionDeps,
    };
  }, [api, live.page, sessionDeps]);

  const latest = useRef({ deps, status, toast, refreshStatus });
  useEffect(() => {
    latest.current = { deps, status, toast, refreshStatus };
  });

  const begin = useCallback(
    (setup: Omit<CallSetup, "callerName" | "callerId" | "perCallSeconds">) => {
      const { deps, status, toast, refreshStatus } = latest.current;
      void current.current?.hangUp();
      if (hook.current?.()) toast(LEFT_HUDDLE);
      const viewer = live.viewer.memberId;
      const next = new CallSession(
        {
          ...setup,
          callerName: displayName(live.store.getState().members, viewer),
          callerId: viewer ?? null,
          perCallSeconds: (status?.maxCallMinutes ?? DEFAULT_CALL_MINUTES) * 60,
        },
        deps,
      );
      current.current = next;
      setSession(next);
      void next.start().then((error) => {
        if (error) toast(error, { tone: "danger" });
        refreshStatus();
      });
    },
    [live],
  );

  const callAgent = useCallback(
    (roomId: string, agentId: string, agentName: string) =>
      begin({ purpose: "chat", roomId, agentId, agentName }),
    [begin],
  );
  const startSetup = useCallback(
    (form: SetupForm) =>
      begin({ purpose: "setup", roomId: null, agentId: null, agentName: "Guide", form }),
    [begin],
  );
  const hangUp = useCallback(() => void current.current?.hangUp(), []);
  const setMuted = useCallback((muted: boolean) => current.current?.setMuted(muted), []);

  const view = useSyncExternalStore(
    session?.subscribe ?? NO_SUBSCRIBE,
    session?.getSnapshot ?? NO_VIEW,
    session?.getSnapshot ?? NO_VIEW,
  );
  const dismiss = useCallback(() => {
    const s = current.current;
    if (s && !isOpen(s.getSnapshot())) {
      current.current = null;
      setSession(null);
    }
  }, []);

  const [useSurface] = useState(() => {
    return function useCallSurface() {
      useEffect(() => {
        setSurfaces((n) => n + 1);
        return () => setSurfaces((n) => n - 1);
      }, []);
    };
  });

  // The call card's record reaches the session whenever the store's message changes.
  const roomMessages = useRoomMessages(view && isOpen(view) ? view.roomId : null);
  const cardId = view?.cardMessageId ?? null;
  const card = cardId ? roomMessages?.find((m) => m.id === cardId) : undefined;
  const record = card?.voiceCall as CallRecord | undefined;
  useEffect(() => {
    if (record && typeof record === "object") session?.update(record);
  }, [record, session]);

  // Permission requests of the runs the call's actions started, while live.
  const runs = useLive((s) => s.runs);
  const liveActions = view?.phase === "live" ? view.actions : null;
  useEffect(() => {
    if (!liveActions || !session) return;
    for (const request of callPermissions(liveActions, runs.values())) session.permission(request);
  }, [liveActions, runs, session]);

  // Voice going away, the page closing and the provider going all end the call.
  useEffect(() => {
    if (!voiceOn) void current.current?.hangUp();
  }, [voiceOn]);
  useEffect(() => live.page.listen("beforeunload", () => current.current?.unload()), [live]);
  useEffect(() => () => void current.current?.hangUp(), []);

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
      view,
      session,
      callAgent,
      startSetup,
      hangUp,
      dismiss,
      setMuted,
      useSurface,
      surfaces,
      refreshStatus,
      agentCalls,
      loadAgentCalls,
      noteAgentCalls,
      registerHuddleHook,
      leaveHuddle,
    }),
    [
      agentCalls,
      loadAgentCalls,
      noteAgentCalls,
      status,
      view,
      session,
      callAgent,
      startSetup,
      hangUp,
      dismiss,
      setMuted,
      useSurface,
      surfaces,
      refreshStatus,
      registerHuddleHook,
      leaveHuddle,
    ],
  );
  return <VoiceCallContext.Provider value={value}>{children}</VoiceCallContext.Provider>;
}

export function useVoice(): VoiceCallValue {
  const value = useContext(VoiceCallContext);
  if (!value) throw new Error("useVoice outside VoiceCallProvider");
  return value;
}

/** The voice calls, or null outside a `VoiceCallProvider`. */
export function useVoiceCalls(): VoiceCallValue | null {
  return useContext(VoiceCallContext);
}
