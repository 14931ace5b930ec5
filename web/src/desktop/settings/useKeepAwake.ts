import { useCallback, useEffect, useRef, useState } from "react";
import { errorText } from "../../lib/native";
import type { DesktopHost } from "../host";
import type { KeepAwakeState } from "./keepAwake";

export const CLOCK_MS = 30_000;

/**
 * The keep-awake state: read at mount, replaced by every "keep-awake:state" event, with the
 * current time refreshed every 30 s. `run` makes one native call at a time.
 */
export function useKeepAwake(host: DesktopHost, onError: (message: string) => void) {
  const [state, setState] = useState<KeepAwakeState | null>(null);
  const [busy, setBusy] = useState(false);
  const [now, setNow] = useState(() => new Date());
  const running = useRef(false);
  useEffect(() => {
    if (!host.inShell) return;
    let live = true;
    host.invoke("keep_awake_state").then(
      (s) => {
        if (live) setState(s as KeepAwakeState);
      },
      () => {},
    );
    const stop = host.listen("keep-awake:state", (s) => setState(s as KeepAwakeState));
    const timer = setInterval(() => setNow(new Date()), CLOCK_MS);
    return () => {
      live = false;
      stop();
      clearInterval(timer);
    };
  }, [host]);
  /** True when the shell took the change. */
  const run = useCallback(
    async (cmd: string, args: Record<string, unknown>): Promise<boolean> => {
      if (running.current) return false;
      running.current = true;
      setBusy(true);
      try {
        setState((await host.invoke(cmd, args)) as KeepAwakeState);
        return true;
      } catch (error) {
        onError(errorText(error));
        return false;
      } finally {
        running.current = false;
        setBusy(false);
      }
    },
    [host, onError],
  );
  return { state, busy, now, run };
}
