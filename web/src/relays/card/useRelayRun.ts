// One way every change on a relay card goes: the request, then the relay the server answered
// replaces the old one and the cached list of relays people can message is dropped; a failure
// shows the server's message and leaves the relay as it was.
import { useCallback, useRef, useState } from "react";
import { errorText } from "../../lib/api";
import { useToast } from "../../ui";
import { clearRelayCache } from "../index";
import type { Relay } from "../types";

export interface RunOptions<T> {
  /** The relay after the change, from the answer; null when it is gone. */
  relay?: (answer: T) => Relay | null;
  /** The toast after it worked. */
  done?: string;
  /** The toast text of a failure, from the server's message. */
  failed?: (message: string) => string;
}

export type RunChange = <T>(work: () => Promise<T>, options?: RunOptions<T>) => Promise<T | null>;

export function useRelayRun(onChanged: (relay: Relay | null) => void) {
  const toast = useToast();
  const [busy, setBusy] = useState(false);
  // One change at a time: a second click while one is under way does nothing.
  const running = useRef(false);
  const run: RunChange = useCallback(
    async (work, options = {}) => {
      if (running.current) return null;
      running.current = true;
      setBusy(true);
      try {
        const answer = await work();
        clearRelayCache();
        if (options.relay) onChanged(options.relay(answer));
        if (options.done) toast(options.done);
        return answer;
      } catch (e) {
        const message = errorText(e);
        toast(options.failed ? options.failed(message) : message, { tone: "danger" });
        return null;
      } finally {
        running.current = false;
        setBusy(false);
      }
    },
    [onChanged, toast],
  );
  return { run, busy };
}
