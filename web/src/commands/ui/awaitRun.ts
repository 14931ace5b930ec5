// Following an agent's run to its end for the await panel, including a run that ended before
// anyone listened.
import type { LiveEvent, Run } from "../../lib/live";

/** Where runs are read from: the live store and its event stream. */
export interface RunSource {
  run(id: string): Run | undefined;
  onWorkspaceEvent(listener: (event: LiveEvent) => void): () => void;
}

export type RunEnd = { ok: true; text: string } | { ok: false; message: string };

const ENDED = new Set(["succeeded", "failed", "cancelled", "declined"]);
export const NOT_FINISHED = "It didn't finish.";

const text = (value: unknown): string | null =>
  typeof value === "string" && value.trim() ? value : null;

/** The answer a finished run carries. */
export function runResultText(run: Run): string | null {
  for (const value of [run.outcome, run.result]) {
    const found =
      text(value) ?? (value && typeof value === "object" ? text((value as Run).text) : null);
    if (found) return found;
  }
  return null;
}

export function runEnd(run: Run): RunEnd | null {
  if (!ENDED.has(run.status)) return null;
  const result = run.status === "succeeded" ? runResultText(run) : null;
  if (result) return { ok: true, text: result };
  return { ok: false, message: text(run.error) ?? NOT_FINISHED };
}

const isRunFor = (value: unknown, id: string): value is Run =>
  !!value && typeof value === "object" && (value as Run).id === id;

/** Calls `onEnd` once when the run ends; returns the stop. */
export function watchRun(source: RunSource, runId: string, onEnd: (end: RunEnd) => void) {
  let over = false;
  const check = (run: Run | undefined) => {
    if (over || !run) return;
    const end = runEnd(run);
    if (!end) return;
    over = true;
    off();
    onEnd(end);
  };
  // Listen first, then read the store: an end between the two is still seen.
  const off = source.onWorkspaceEvent((event) => {
    if (event.type === "run.updated" && isRunFor(event.run, runId)) check(event.run);
  });
  check(source.run(runId));
  return () => {
    over = true;
    off();
  };
}
