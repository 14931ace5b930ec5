// The stand-in's record: fetched on open and every 30 s while the page shows it. An answer for
// an agent no longer shown, or one overtaken by an update, is dropped.
import { useCallback, useEffect, useRef, useState } from "react";
import { errorText } from "../../../lib/api/errors";
import { browserPage, type PageEnv } from "../../../lib/live/page";
import type { StandIn, StandinsClient } from "../client";

export const RECORD_POLL_MS = 30_000;

export interface StandInRecord {
  /** Null until the shown agent's record has come. */
  record: StandIn | null;
  /** Why the last fetch failed; cleared by the next one that works. */
  error: string | null;
  /** An update's answer: it supersedes any fetch still on its way. */
  replace(record: StandIn): void;
  /** Fetches it again now. */
  refetch(): void;
}

interface Held {
  agentId: string;
  record: StandIn | null;
  error: string | null;
}

export function useStandInRecord(
  agentId: string,
  client: Pick<StandinsClient, "get">,
  page: PageEnv = browserPage,
): StandInRecord {
  const [held, setHeld] = useState<Held>({ agentId, record: null, error: null });
  const seq = useRef(0);
  const fetchRef = useRef<() => void>(() => {});

  useEffect(() => {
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
    const timer = page.setInterval(fetchNow, RECORD_POLL_MS);
    return () => {
      live = false;
      fetchRef.current = () => {};
      page.clearInterval(timer);
    };
  }, [agentId, client, page]);

  const replace = useCallback(
    (record: StandIn) => {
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
