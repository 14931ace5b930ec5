// The month calendar: Monday weeks, each task a bar from its start day to its due day, in at
// most five lanes a week. Days are counted from the grid's first day, so each task's dates are
// read once.
import type { Todo } from "../../lib/api/types";
import { dayDiff, daysInMonth, monthGrid, shortMonth } from "../../lib/dates";
import type { NewTodo, WorkItem } from "../todos/client";
import { dateOnlyDue, dueOf, isPendingSuggestion } from "../todos/rules";
import { startOf } from "../view/dates";
import { foldSubtasks } from "../view/order";

export const MAX_LANES = 5;
const MONDAY = 1;

/** As many Monday weeks as the month needs (four to six). */
export function monthWeeks(year: number, month: number): Date[][] {
  const grid = monthGrid(year, month, MONDAY);
  const lead = (new Date(year, month, 1).getDay() - MONDAY + 7) % 7;
  const count = Math.ceil((lead + daysInMonth(year, month)) / 7);
  return Array.from({ length: count }, (_, w) => grid.slice(w * 7, w * 7 + 7));
}

export interface Bar {
  item: WorkItem;
  lane: number;
  /** Day column, 0 = Monday. */
  column: number;
  days: number;
  fromBefore: boolean;
  intoNext: boolean;
}

export interface CalendarWeek {
  days: Date[];
  /** Bars in lanes 0 to 4. */
  bars: Bar[];
  lanes: number;
  /** Bars in lane 5 or beyond: the "+ {n} more". */
  more: number;
  /** Rows of bars drawn: between two and five. */
  rows: number;
}

/** A task's first and last day; null when it has neither date. */
export function spanOf(task: Todo): { first: Date; last: Date } | null {
  const start = startOf(task);
  const due = dueOf(task);
  const first = start ?? due;
  if (!first) return null;
  const last = due ?? first;
  return dayDiff(first, last) < 0 ? { first, last: first } : { first, last };
}

interface Placed {
  item: WorkItem;
  first: number;
  last: number;
}

export function layoutMonth(
  items: readonly WorkItem[],
  year: number,
  month: number,
): CalendarWeek[] {
  const weeks = monthWeeks(year, month);
  const origin = weeks[0]![0]!;
  const placed: Placed[] = [];
  for (const item of foldSubtasks(items).items) {
    if (isPendingSuggestion(item.task)) continue;
    const span = spanOf(item.task);
    if (!span) continue;
    placed.push({ item, first: dayDiff(origin, span.first), last: dayDiff(origin, span.last) });
  }
  // One order serves every week: first day, longer span first, then title.
  placed.sort(
    (a, b) =>
      a.first - b.first ||
      b.last - b.first - (a.last - a.first) ||
      a.item.task.title.localeCompare(b.item.task.title),
  );
  return weeks.map((days, w) => {
    const weekFirst = w * 7;
    const weekLast = weekFirst + 6;
    const laneEnds: number[] = [];
    const bars: Bar[] = [];
    let more = 0;
    for (const p of placed) {
      if (p.last < weekFirst || p.first > weekLast) continue;
      const from = Math.max(p.first, weekFirst);
      const to = Math.min(p.last, weekLast);
      let lane = laneEnds.findIndex((end) => end < from);
      if (lane < 0) lane = laneEnds.length;
      laneEnds[lane] = to;
      if (lane >= MAX_LANES) {
        more++;
        continue;
      }
      bars.push({
        item: p.item,
        lane,
        column: from - weekFirst,
        days: to - from + 1,
        fromBefore: p.first < weekFirst,
        intoNext: p.last > weekLast,
      });
    }
    const lanes = laneEnds.length;
    return { days, bars, lanes, more, rows: Math.max(2, Math.min(lanes, MAX_LANES)) };
  });
}

/** The head's note on open tasks the calendar can't place, or null when there are none. */
export function undatedNote(items: readonly WorkItem[]): string | null {
  const n = items.filter(
    (i) => i.task.status === "open" && !isPendingSuggestion(i.task) && !spanOf(i.task),
  ).length;
  if (n === 0) return null;
  return `${n} without a date ${n === 1 ? "isn't" : "aren't"} shown`;
}

const pad = (n: number) => String(n).padStart(2, "0");

/** The adder's id for a day: "day:2026-12-16". */
export const dayAdderId = (day: Date): string =>
  `day:${day.getFullYear()}-${pad(day.getMonth() + 1)}-${pad(day.getDate())}`;

/** "16 Dec", as the day's add button and field name it. */
export const dayMonth = (day: Date): string => `${day.getDate()} ${shortMonth(day)}`;

/** A task added on a day is due that day, all day, at 23:59. */
export const dayAdderFields = (day: Date): Partial<NewTodo> => ({
  dueAt: dateOnlyDue(day).toISOString(),
  allDay: true,
});

/** The bar's tooltip, for a task whose start and due fall on different days. */
export function barTitle(task: Todo): string | null {
  const span = spanOf(task);
  if (!span || dayDiff(span.first, span.last) === 0) return null;
  return `${task.title}, ${dayMonth(span.first)} to ${dayMonth(span.last)}`;
}

/** The month a day belongs to, for turning the calendar to an adder opened elsewhere. */
export const monthOf = (day: Date): { year: number; month: number } => ({
  year: day.getFullYear(),
  month: day.getMonth(),
});

export const isInMonth = (day: Date, year: number, month: number): boolean =>
  day.getFullYear() === year && day.getMonth() === month;
