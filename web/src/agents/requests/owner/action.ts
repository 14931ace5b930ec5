// One action of a request card at a time: its button waits while the request is out, and a
// failure toasts the server's message and leaves the card as it was.
import { useCallback, useState } from "react";
import { errorText } from "../../../lib/api/errors";
import { useToast } from "../../../ui";

export interface RequestAction {
  /** The name of the action in flight, or null. */
  busy: string | null;
  /** Runs `send`; on success toasts what `done` returns; resolves to the answer, or undefined. */
  run<T>(
    name: string,
    send: () => Promise<T>,
    done?: (answer: T) => string | void,
  ): Promise<T | undefined>;
}

export function useRequestAction(): RequestAction {
  const toast = useToast();
  const [busy, setBusy] = useState<string | null>(null);
  const run = useCallback(
    async <T>(name: string, send: () => Promise<T>, done?: (answer: T) => string | void) => {
      setBusy(name);
      try {
        const answer = await send();
        const text = done?.(answer);
        if (text) toast(text);
        return answer;
      } catch (error) {
        toast(errorText(error), { tone: "danger" });
        return undefined;
      } finally {
        setBusy(null);
      }
    },
    [toast],
  );
  return { busy, run };
}
