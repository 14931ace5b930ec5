// Due today, overdue and the Today section, all in local time.
import type { Todo } from "../../../lib/api/types";
import { addDays, startOfDay, toDate } from "../../../lib/dates";
import { isPendingSuggestion } from "./fields";

export const dueOf = (todo: Todo): Date | null =>
  toDate(typeof todo.dueAt === "string" ? todo.dueAt : null);

/** The first moment after a day: "no later than 23:59:59.999" is "before this". */
const dayAfter = (d: Date): Date => startOfDay(addDays(d, 1));

// Today's bounds for the last clock asked: a page asks for the same minute thousands of times,
// and local days are slow to work out.
let today = { at: NaN, start: 0, end: 0 };
function todayOf(now: Date) {
  const at = now.getTime();
  if (today.at !== at)
    today = { at, start: startOfDay(now).getTime(), end: dayAfter(now).getTime() };
  return today;
}

/** The due time in milliseconds, NaN when there is none. */
const dueMs = (todo: Todo): number =>
  typeof todo.dueAt === "string" && todo.dueAt ? Date.parse(todo.dueAt) : NaN;

/** Open, dated, not a pending suggestion, and due by the end of today: what the count shows. */
export function isDueByToday(todo: Todo, now: Date): boolean {
  if (todo.status !== "open" || isPendingSuggestion(todo)) return false;
  return dueMs(todo) < todayOf(now).end;
}

/** Past its due time; an all-day to-do only once its day has ended. */
export function isOverdue(todo: Todo, now: Date): boolean {
  if (todo.status !== "open") return false;
  const due = dueMs(todo);
  // An all-day day has ended when it was before today.
  return todo.allDay === true ? due < todayOf(now).start : due < now.getTime();
}

/** The page's Today: due on today's calendar day and not yet overdue. */
export function isDueTodayNotOverdue(todo: Todo, now: Date): boolean {
  const due = dueMs(todo);
  const { start, end } = todayOf(now);
  return todo.status === "open" && start <= due && due < end && !isOverdue(todo, now);
}
