// A card's REST action: which one is in flight, and the server's error as a danger toast.
import { useCallback, useEffect, useRef, useState } from "react";
import { errorText } from "../../../lib/api/errors";
import { useToast } from "../../../ui";

export function useCardAction() {
  const toast = useToast();
  const [busy, setBusy] = useState<string | null>(null);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  /** Runs `work` as `name`; false when it failed (the toast is shown already). */
  const run = useCallback(
    async (name: string, work: () => Promise<void>): Promise<boolean> => {
      setBusy(name);
      try {
        await work();
        return true;
      } catch (error) {
        toast(errorText(error), { tone: "danger" });
        return false;
      } finally {
        if (mounted.current) setBusy((now) => (now === name ? null : now));
      }
    },
    [toast],
  );
  return { busy, run };
}
