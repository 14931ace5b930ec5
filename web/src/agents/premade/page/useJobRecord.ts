// A premade job's own record on its page: fetched on open and every `pollMs` while the page
// shows it. An answer for an agent no longer shown, or one overtaken by an update, is dropped.
import { useCallback, useEffect, useRef, useState } from "react";
import { errorText } from "../../../lib/api/errors";
import { browserPage, type PageEnv } from "../../../lib/live/page";

export interface JobRecord<T> {
  /** Null until the shown agent's record has come. */
  record: T | null;
  /** Why the last fetch failed; cleared by the next one that works. */
  error: string | null;
  /** An update's answer: it supersedes any fetch still on its way. */
  replace(record: T): void;
  /** Fetches it again now. */
  refetch(): void;
}

interface Held<T> {
  agentId: string;
  record: T | null;
  error: string | null;
}

export function useJobRecord<T>(
  agentId: string,
  client: { get(agentId: string): Promise<T> },
  options: { pollMs: number; enabled?: boolean },
  page: PageEnv = browserPage,
): JobRecord<T> {
  const { pollMs, enabled = true } = options;
  const [held, setHeld] = useState<Held<T>>({ agentId, record: null, error: null });
  const seq = useRef(0);
  const fetchRef = useRef<() => void>(() => {});

  useEffect(() => {
    if (!enabled) return;
    let live = true;
    const fetchNow = () => {
      const mine = ++seq.current;
      client.get(agentId).then(
        (record) => {
          if (!live || mine !== seq.current) return;
          setHeld({ agentId, record, error: null });
        },
        (e: unknown) => {
          if (!live || mine !== seq.current) return;
          const error = errorText(e);
          setHeld((now) =>
            now.agentId === agentId ? { ...now, error } : { agentId, record: null, error },
          );
        },
      );
    };
    fetchRef.current = fetchNow;
    fetchNow();
    const timer = page.setInterval(fetchNow, pollMs);
    return () => {
      live = false;
      fetchRef.current = () => {};
      page.clearInterval(timer);
    };
  }, [agentId, enabled, client, page, pollMs]);

  const replace = useCallback(
    (record: T) => {
      seq.current++;
      setHeld({ agentId, record, error: null });
    },
    [agentId],
  );
  const refetch = useCallback(() => fetchRef.current(), []);

  // Another agent's record never shows, even for the moment before its own comes.
  const shown = held.agentId === agentId ? held : { record: null, error: null };
  return { record: shown.record, error: shown.error, replace, refetch };
}
