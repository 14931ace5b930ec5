// The stand-in's record: fetched on open and every 30 s while the page shows it. An answer for
// an agent no longer shown, or one overtaken by an update, is dropped.
import { browserPage, type PageEnv } from "../../../lib/live/page";
import { useJobRecord, type JobRecord } from "../../premade/page/useJobRecord";
import type { StandIn, StandinsClient } from "../client";

export const RECORD_POLL_MS = 30_000;

export type StandInRecord = JobRecord<StandIn>;

export function useStandInRecord(
  agentId: string,
  client: Pick<StandinsClient, "get">,
  page: PageEnv = browserPage,
): StandInRecord {
  return useJobRecord(agentId, client, { pollMs: RECORD_POLL_MS }, page);
}
