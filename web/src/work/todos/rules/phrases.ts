// Date, "when" and repetition phrases, and the due presets, in local time.
import {
  WEEKDAYS,
  addDays,
  atTime,
  dayDiff,
  defaultLocale,
  localeTime,
  shortMonth,
  shortWeekday,
  startOfDay,
} from "../../../lib/dates";
import type { Recurrence } from "../client";

function dayWord(at: Date, now: Date): string {
  const days = dayDiff(now, at);
  if (days === 0) return "Today";
  if (days === 1) return "Tomorrow";
  if (days === -1) return "Yesterday";
  if (days >= 2 && days <= 6) return WEEKDAYS[at.getDay()]!;
  return `${shortWeekday(at)} ${at.getDate()} ${shortMonth(at)}`;
}

/** "Today 9:00 AM", "Friday 5:00 PM", "Mon 21 Oct"; no time for an all-day to-do. */
export function datePhrase(at: Date, now: Date, allDay = false, locale = defaultLocale()): string {
  const day = dayWord(at, now);
  return allDay ? day : `${day} ${localeTime(at, locale)}`;
}

/** How a toast says when: "today 5:00 PM", "tomorrow 9:00 AM", else "on Friday 9:00 AM". */
export function whenPhrase(at: Date, now: Date, locale = defaultLocale()): string {
  const days = dayDiff(now, at);
  const time = localeTime(at, locale);
  if (days === 0) return `today ${time}`;
  if (days === 1) return `tomorrow ${time}`;
  return `on ${datePhrase(at, now, false, locale)}`;
}

const WORK_WEEK = [1, 2, 3, 4, 5];

export function repetitionPhrase(recurrence: Recurrence): string {
  if (recurrence.freq === "daily") return "Every day";
  if (recurrence.freq === "monthly") return "Every month";
  const days = [...new Set(recurrence.weekdays ?? [])]
    .filter((d) => Number.isInteger(d) && d >= 0 && d <= 6)
    .sort((a, b) => a - b);
  if (days.length === 0) return "Every week";
  if (days.join() === WORK_WEEK.join()) return "Every weekday";
  return `Every ${days.map((d) => WEEKDAYS[d]!.slice(0, 3)).join(", ")}`;
}

export interface DuePreset {
  label: "Today" | "Tomorrow" | "Next Monday";
  dueAt: Date;
  allDay: false;
}

/** Today 17:00, tomorrow 09:00, and the coming Monday 09:00 (a week on, on a Monday). */
export function duePresets(now: Date): DuePreset[] {
  const today = startOfDay(now);
  const toMonday = (8 - today.getDay()) % 7 || 7;
  return [
    { label: "Today", dueAt: atTime(today, "17:00"), allDay: false },
    { label: "Tomorrow", dueAt: atTime(addDays(today, 1), "09:00"), allDay: false },
    { label: "Next Monday", dueAt: atTime(addDays(today, toMonday), "09:00"), allDay: false },
  ];
}

/** The reminder's "Tomorrow 9:00". */
export const tomorrowAtNine = (now: Date): Date => atTime(addDays(startOfDay(now), 1), "09:00");

/** A date picked without a time is kept as that day at 23:59. */
export const dateOnlyDue = (day: Date): Date => atTime(day, "23:59");
