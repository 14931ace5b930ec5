// Choosing how a to-do repeats: it repeats from its due time, so there has to be one.
import type { Recurrence } from "../client";
import type { TodoRecord } from "./model";

export type RepeatChoice = "none" | "daily" | "weekly" | "monthly";

export const REPEAT_NEEDS_DUE = "Set a due date and time first: it repeats from there.";

/** The change a repetition choice makes, or the reason it can't. */
export function chooseRepeat(
  t: TodoRecord,
  choice: RepeatChoice,
): { recurrence: Recurrence | null } | { error: string } {
  if (choice === "none") return { recurrence: null };
  if (!t.dueAt) return { error: REPEAT_NEEDS_DUE };
  if (choice !== "weekly") return { recurrence: { freq: choice } };
  const kept = t.recurrence?.freq === "weekly" ? (t.recurrence.weekdays ?? []) : [];
  const weekdays = kept.length ? [...kept].sort((a, b) => a - b) : [new Date(t.dueAt).getDay()];
  return { recurrence: { freq: "weekly", weekdays } };
}
