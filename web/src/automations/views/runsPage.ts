// The detail's run pages: 20 at a time, newest first; an older page adds only runs not shown.
import type { RunRecord } from "../types";

export const RUNS_PAGE = 20;

/** `shown` followed by the runs of `older` it doesn't hold yet. */
export function appendRuns(shown: readonly RunRecord[], older: readonly RunRecord[]): RunRecord[] {
  const have = new Set(shown.map((r) => r.id));
  return [...shown, ...older.filter((r) => !have.has(r.id))];
}

/** The creation time "Older runs" asks before: the last shown run's. */
export function olderThan(shown: readonly RunRecord[]): string | undefined {
  return shown.at(-1)?.createdAt;
}
