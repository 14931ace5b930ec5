// The detail's older run pages add only runs not shown yet.
import type { RunRecord } from "../types";

/** `shown` followed by the runs of `older` it doesn't hold yet. */
export function appendRuns(shown: readonly RunRecord[], older: readonly RunRecord[]): RunRecord[] {
  const have = new Set(shown.map((r) => r.id));
  return [...shown, ...older.filter((r) => !have.has(r.id))];
}

/** The creation time "Older runs" asks before: the last shown run's. */
export function olderThan(shown: readonly RunRecord[]): string | undefined {
  return shown.at(-1)?.createdAt;
}
