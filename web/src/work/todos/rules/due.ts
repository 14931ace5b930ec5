// Due today, overdue and the Today section, all in local time.
import type { Todo } from "../../../lib/api/types";
import { addDays, sameDay, startOfDay, toDate } from "../../../lib/dates";
import { isPendingSuggestion } from "./fields";

export const dueOf = (todo: Todo): Date | null =>
  toDate(typeof todo.dueAt === "string" ? todo.dueAt : null);

/** The first moment after a day: "no later than 23:59:59.999" is "before this". */
const dayAfter = (d: Date): Date => startOfDay(addDays(d, 1));

/** Open, dated, not a pending suggestion, and due by the end of today: what the count shows. */
export function isDueByToday(todo: Todo, now: Date): boolean {
  if (todo.status !== "open" || isPendingSuggestion(todo)) return false;
  const due = dueOf(todo);
  return !!due && due < dayAfter(now);
}

/** Past its due time; an all-day to-do only once its day has ended. */
export function isOverdue(todo: Todo, now: Date): boolean {
  if (todo.status !== "open") return false;
  const due = dueOf(todo);
  if (!due) return false;
  return todo.allDay === true ? dayAfter(due) <= now : due < now;
}

/** The page's Today: due on today's calendar day and not yet overdue. */
export function isDueTodayNotOverdue(todo: Todo, now: Date): boolean {
  const due = dueOf(todo);
  return todo.status === "open" && !!due && sameDay(due, now) && !isOverdue(todo, now);
}
