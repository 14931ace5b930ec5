// The reporter's own record, for its owner: fetched on open and every 20 s, replaced by what an
// update answers, and fetched once more a moment after a look or a notes change.
import { useCallback, useEffect, useRef } from "react";
import { browserPage, type PageEnv } from "../../../../lib/live/page";
import type { ReportersClient, StatusReporter } from "../client";
import { useJobRecord, type JobRecord } from "../../page/useJobRecord";

export const RECORD_POLL_MS = 20_000;
/** How long after a look or a notes change the record is fetched again. */
export const REFETCH_AFTER_MS = 2_500;

export interface ReporterRecord extends Omit<JobRecord<StatusReporter>, "refetch"> {
  /** One fetch REFETCH_AFTER_MS from now; a later call moves it. */
  refetchSoon(): void;
}

export function useReporterRecord(
  agentId: string,
  owns: boolean,
  client: Pick<ReportersClient, "get">,
  page: PageEnv = browserPage,
): ReporterRecord {
  const { record, error, replace, refetch } = useJobRecord(
    agentId,
    client,
    { pollMs: RECORD_POLL_MS, enabled: owns },
    page,
  );
  const soon = useRef<unknown>(null);

  // A pending fetch belongs to the agent and viewer it was asked for.
  useEffect(
    () => () => {
      if (soon.current !== null) page.clearTimeout(soon.current);
      soon.current = null;
    },
    [agentId, owns, client, page],
  );

  const refetchSoon = useCallback(() => {
    if (soon.current !== null) page.clearTimeout(soon.current);
    soon.current = page.setTimeout(() => {
      soon.current = null;
      refetch();
    }, REFETCH_AFTER_MS);
  }, [page, refetch]);

  return { record, error, replace, refetchSoon };
}
