// The reporter's own record, for its owner: fetched on open and every 20 s, replaced by what an
// update answers, and fetched once more a moment after a look or a notes change.
import { useCallback, useEffect, useRef, useState } from "react";
import { errorText } from "../../../../lib/api/errors";
import { browserPage, type PageEnv } from "../../../../lib/live/page";
import type { ReportersClient, StatusReporter } from "../client";

export const RECORD_POLL_MS = 20_000;
/** How long after a look or a notes change the record is fetched again. */
export const REFETCH_AFTER_MS = 2_500;

export interface ReporterRecord {
  record: StatusReporter | null;
  /** Why the last fetch failed; cleared by the next one that works. */
  error: string | null;
  /** An update's answer: it supersedes any fetch still on its way. */
  replace(record: StatusReporter): void;
  /** One fetch REFETCH_AFTER_MS from now; a later call moves it. */
  refetchSoon(): void;
}

export function useReporterRecord(
  agentId: string,
  owns: boolean,
  client: Pick<ReportersClient, "get">,
  page: PageEnv = browserPage,
): ReporterRecord {
  const [record, setRecord] = useState<StatusReporter | null>(null);
  const [error, setError] = useState<string | null>(null);
  const seq = useRef(0);
  const soon = useRef<unknown>(null);
  const fetchRef = useRef<() => void>(() => {});

  useEffect(() => {
    if (!owns) return;
    let live = true;
    const fetchNow = () => {
      const mine = ++seq.current;
      client.get(agentId).then(
        (answer) => {
          if (!live || mine !== seq.current) return;
          setRecord(answer);
          setError(null);
        },
        (e: unknown) => {
          if (!live || mine !== seq.current) return;
          setError(errorText(e));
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
      if (soon.current !== null) page.clearTimeout(soon.current);
      soon.current = null;
    };
  }, [agentId, owns, client, page]);

  const replace = useCallback((next: StatusReporter) => {
    seq.current++;
    setRecord(next);
  }, []);

  const refetchSoon = useCallback(() => {
    if (soon.current !== null) page.clearTimeout(soon.current);
    soon.current = page.setTimeout(() => {
      soon.current = null;
      fetchRef.current();
    }, REFETCH_AFTER_MS);
  }, [page]);

  return { record, error, replace, refetchSoon };
}
