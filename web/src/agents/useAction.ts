// A card's actions: each sends one request; the card names the one in flight so its buttons
// can wait, and a refusal toasts the server's message and leaves the card as it was.
import { useCallback, useEffect, useRef, useState } from "react";
import { errorText } from "../lib/api/errors";
import { useToast } from "../ui";

export interface CardAction {
  /** The name of the action in flight, or null. */
  busy: string | null;
  /**
   * Sends `send` as `name` (nothing when there is no `send`); on success toasts `done` (or what
   * it returns for the answer). Resolves to the answer, or undefined when it failed.
   */
  run<T>(
    name: string,
    send: (() => Promise<T>) | undefined,
    done?: string | ((answer: T) => string | void),
  ): Promise<T | undefined>;
}

export function useAction(): CardAction {
  const toast = useToast();
  const [busy, setBusy] = useState<string | null>(null);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const run = useCallback(
    async <T>(
      name: string,
      send: (() => Promise<T>) | undefined,
      done?: string | ((answer: T) => string | void),
    ): Promise<T | undefined> => {
      if (!send) return undefined;
      setBusy(name);
      try {
        const answer = await send();
        const text = typeof done === "function" ? done(answer) : done;
        if (text) toast(text);
        return answer;
      } catch (error) {
        toast(errorText(error), { tone: "danger" });
        return undefined;
      } finally {
        // A later action still in flight keeps its name.
        if (mounted.current) setBusy((now) => (now === name ? null : now));
      }
    },
    [toast],
  );
  return { busy, run };
}
