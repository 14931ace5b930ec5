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

/** The weekdays with `day` toggled, sorted and without repeats; the last one stays. */
export function toggleWeekday(days: readonly number[], day: number): number[] {
  const current = validDays(days);
  if (!current.includes(day)) return validDays([...current, day]);
  return current.length === 1 ? current : current.filter((d) => d !== day);
}

/** The weekdays (0 = Sunday) that make sense, once each, in order. */
export function validDays(days: readonly number[]): number[] {
  return [...new Set(days)]
    .filter((d) => Number.isInteger(d) && d >= 0 && d <= 6)
    .sort((a, b) => a - b);
}
