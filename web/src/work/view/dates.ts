// The date text of a task row or card, counted in local calendar days.
import type { Todo } from "../../lib/api/types";
import {
  dayDiff,
  defaultLocale,
  localeTime,
  shortMonth,
  shortWeekday,
  toDate,
} from "../../lib/dates";
import { dueOf, isOverdue } from "../todos/rules";

export const startOf = (task: Todo): Date | null =>
  toDate(typeof task.startAt === "string" ? task.startAt : null);

/** "Today", "Tomorrow", "Yesterday", "Fri" within the week ahead, else "21 Oct". */
export function dayText(day: Date, now: Date): string {
  const days = dayDiff(now, day);
  if (days === 0) return "Today";
  if (days === 1) return "Tomorrow";
  if (days === -1) return "Yesterday";
  if (days >= 2 && days <= 6) return shortWeekday(day);
  return `${day.getDate()} ${shortMonth(day)}`;
}

export interface DateText {
  text: string;
  overdue: boolean;
}

/** Null for a task with neither a start nor a due date. */
export function dateText(task: Todo, now: Date, locale = defaultLocale()): DateText | null {
  const start = startOf(task);
  const due = dueOf(task);
  const overdue = isOverdue(task, now);
  if (start && due) {
    const text =
      dayDiff(start, due) === 0
        ? dayText(due, now)
        : `${dayText(start, now)} → ${dayText(due, now)}`;
    return { text, overdue };
  }
  if (due) {
    const day = dayText(due, now);
    return { text: task.allDay === true ? day : `${day} ${localeTime(due, locale)}`, overdue };
  }
  if (start) return { text: `Starts ${dayText(start, now)}`, overdue: false };
  return null;
}
