// The month grid of the day picker and how keys move through it.
import { addDays, addMonths, startOfDay } from "./days";

/** Six weeks of seven days covering the month, starting on the given first weekday. */
export function monthGrid(year: number, month: number, firstDay: number): Date[] {
  const first = new Date(year, month, 1);
  const lead = (first.getDay() - firstDay + 7) % 7;
  const start = new Date(year, month, 1 - lead);
  return Array.from({ length: 42 }, (_, i) => addDays(start, i));
}

/** Weekday indexes (Sunday 0) in grid order. */
export function weekdayOrder(firstDay: number): number[] {
  return Array.from({ length: 7 }, (_, i) => (firstDay + i) % 7);
}

/** The day a key moves to from the focused day, or null for keys the grid does not take. */
export function moveByKey(day: Date, key: string, shift: boolean, firstDay: number): Date | null {
  const d = startOfDay(day);
  switch (key) {
    case "ArrowLeft":
      return addDays(d, -1);
    case "ArrowRight":
      return addDays(d, 1);
    case "ArrowUp":
      return addDays(d, -7);
    case "ArrowDown":
      return addDays(d, 7);
    case "PageUp":
      return addMonths(d, shift ? -12 : -1);
    case "PageDown":
      return addMonths(d, shift ? 12 : 1);
    case "Home":
      return addDays(d, -((d.getDay() - firstDay + 7) % 7));
    case "End":
      return addDays(d, 6 - ((d.getDay() - firstDay + 7) % 7));
    default:
      return null;
  }
}

/** Whether a day lies within the optional bounds (compared by day). */
export function inRange(day: Date, min?: Date | null, max?: Date | null): boolean {
  const d = startOfDay(day).getTime();
  if (min && d < startOfDay(min).getTime()) return false;
  if (max && d > startOfDay(max).getTime()) return false;
  return true;
}
