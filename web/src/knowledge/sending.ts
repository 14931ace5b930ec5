// One send from a Knowledge form: busy while it runs, the server's words as a danger toast when
// it fails, and the form left as it was so nothing typed is lost.
import { useCallback, useState } from "react";
import { errorText } from "../lib/api";
import { useToast } from "../ui";

export function useSending() {
  const toast = useToast();
  const [busy, setBusy] = useState(false);
  const send = useCallback(
    async <T>(request: () => Promise<T>, done: (answer: T) => void) => {
      setBusy(true);
      let answer: T;
      try {
        answer = await request();
      } catch (error) {
        toast(errorText(error), { tone: "danger" });
        setBusy(false);
        return;
      }
      setBusy(false);
      done(answer);
    },
    [toast],
  );
  return { busy, send };
}
