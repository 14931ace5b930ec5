// Calendar-day arithmetic in local time. Days are Date objects at local midnight.

export type DateInput = Date | string | number | null | undefined;

/** A valid Date for the input, or null for no value or an unreadable one. */
export function toDate(value: DateInput): Date | null {
  if (value === null || value === undefined || value === "") return null;
  const d = value instanceof Date ? new Date(value.getTime()) : new Date(value);
  return Number.isNaN(d.getTime()) ? null : d;
}

export function startOfDay(d: Date): Date {
  return new Date(d.getFullYear(), d.getMonth(), d.getDate());
}

export function addDays(d: Date, n: number): Date {
  return new Date(d.getFullYear(), d.getMonth(), d.getDate() + n, d.getHours(), d.getMinutes());
}

/**
 * The end of the day, local time: 23:59:59, so a date picked as "until" still includes its
 * evening; `second` 0 gives 23:59, the minute public links and API tokens stop at.
 */
export function endOfDay(d: Date, second = 59): Date {
  return new Date(d.getFullYear(), d.getMonth(), d.getDate(), 23, 59, second, 0);
}

/**
 * When something made to last until a picked day stops: 23:59 local on that day, for a day
 * from tomorrow on and at most `maxDays` ahead when given; null for no day or one out of range.
 * Days are counted on the calendar, so a daylight-saving change never moves it to another day.
 */
export function pickedDayEnd(day: Date | null, now: Date, maxDays?: number): Date | null {
  if (!day) return null;
  const ahead = dayDiff(now, day);
  if (ahead < 1 || (maxDays !== undefined && ahead > maxDays)) return null;
  return endOfDay(day, 0);
}

export function daysInMonth(year: number, month: number): number {
  return new Date(year, month + 1, 0).getDate();
}

/** Moves by whole months keeping the day of the month, within the shorter month. */
export function addMonths(d: Date, n: number): Date {
  const first = new Date(d.getFullYear(), d.getMonth() + n, 1);
  const day = Math.min(d.getDate(), daysInMonth(first.getFullYear(), first.getMonth()));
  return new Date(first.getFullYear(), first.getMonth(), day, d.getHours(), d.getMinutes());
}

export function sameDay(a: Date, b: Date): boolean {
  return (
    a.getFullYear() === b.getFullYear() &&
    a.getMonth() === b.getMonth() &&
    a.getDate() === b.getDate()
  );
}

/** Whole calendar days from a to b (negative when b is earlier). */
export function dayDiff(a: Date, b: Date): number {
  const ua = Date.UTC(a.getFullYear(), a.getMonth(), a.getDate());
  const ub = Date.UTC(b.getFullYear(), b.getMonth(), b.getDate());
  return Math.round((ub - ua) / 86_400_000);
}

/** A real calendar date, or null for one that does not exist (31 February). */
export function makeDay(year: number, month: number, day: number): Date | null {
  if (month < 0 || month > 11 || day < 1) return null;
  const d = new Date(year, month, day);
  if (year >= 0 && year < 100) d.setFullYear(year);
  return d.getMonth() === month && d.getDate() === day ? d : null;
}

/** "HH:MM" for a time of day on a date. */
export function timeOfDay(d: Date): string {
  return `${String(d.getHours()).padStart(2, "0")}:${String(d.getMinutes()).padStart(2, "0")}`;
}

/** Minutes since midnight of an "HH:MM" value, or null when it is not one. */
export function minutesOf(hhmm: string | null | undefined): number | null {
  const m = /^(\d{2}):(\d{2})$/.exec(hhmm ?? "");
  if (!m) return null;
  const h = Number(m[1]);
  const min = Number(m[2]);
  return h < 24 && min < 60 ? h * 60 + min : null;
}

export function hhmm(minutes: number): string {
  const h = Math.floor(minutes / 60);
  const m = minutes % 60;
  return `${String(h).padStart(2, "0")}:${String(m).padStart(2, "0")}`;
}

/** The day with the time of day applied. */
export function atTime(day: Date, time: string): Date {
  const mins = minutesOf(time) ?? 0;
  return new Date(
    day.getFullYear(),
    day.getMonth(),
    day.getDate(),
    Math.floor(mins / 60),
    mins % 60,
  );
}
