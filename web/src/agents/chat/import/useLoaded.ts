// One thing fetched for a key (a computer's folders, a folder's sessions, a preview): a new key
// or "Try again" fetches afresh, and an answer for a key no longer shown is dropped.
import { useCallback, useEffect, useRef, useState } from "react";
import { errorText } from "../../../lib/api/errors";

export type Loaded<T> =
  { state: "loading" } | { state: "failed"; error: string } | { state: "ready"; value: T };

export function useLoaded<T>(
  key: string | null,
  load: () => Promise<T>,
): { loaded: Loaded<T>; retry(): void } {
  const [attempt, setAttempt] = useState(0);
  const [result, setResult] = useState<{ key: string; attempt: number; loaded: Loaded<T> } | null>(
    null,
  );
  const loadRef = useRef(load);
  useEffect(() => {
    loadRef.current = load;
  }, [load]);

  useEffect(() => {
    if (key === null) return;
    let live = true;
    loadRef.current().then(
      (value) => live && setResult({ key, attempt, loaded: { state: "ready", value } }),
      (error: unknown) =>
        live && setResult({ key, attempt, loaded: { state: "failed", error: errorText(error) } }),
    );
    return () => {
      live = false;
    };
  }, [key, attempt]);

  const retry = useCallback(() => setAttempt((n) => n + 1), []);
  const current = result && result.key === key && result.attempt === attempt;
  return { loaded: current ? result.loaded : { state: "loading" }, retry };
}
