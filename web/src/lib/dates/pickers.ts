// The rules behind the day, time and date-and-time pickers, kept apart from the components.
import { atTime, dayDiff, hhmm, minutesOf, startOfDay, timeOfDay } from "./days";
import { inRange } from "./calendar";
import { shortDayLabel } from "./labels";
import { defaultLocale, formatTimeValue, localeTime, shortZoneName } from "./locale";
import { parseDate, parseTime } from "./parse";
import { relativeTime } from "./phrases";

export const DAY_HINT_ERROR = "Try “tomorrow”, “next mon” or “21 Oct”.";
export const TIME_HINT_ERROR = "Try “9am”, “14:30” or “noon”.";
export const TOO_FAR_ERROR = "That's too far ahead.";
export const PASSED_ERROR = "That time has already passed.";

export type Commit<T> = { value: T | null; error: null } | { value?: undefined; error: string };

/** What committing the day field's text means: a day, clearing, or an error text. */
export function commitDayText(
  text: string,
  now: Date,
  min?: Date | null,
  max?: Date | null,
  locale = defaultLocale(),
): Commit<Date> {
  if (!text.trim()) return { value: null, error: null };
  const day = parseDate(text, now, locale);
  if (!day) return { error: DAY_HINT_ERROR };
  return dayInRange(day, now, min, max, locale);
}

export function dayInRange(
  day: Date,
  now: Date,
  min?: Date | null,
  max?: Date | null,
  locale = defaultLocale(),
): Commit<Date> {
  if (min && !inRange(day, min, null)) {
    return { error: `Pick ${shortDayLabel(startOfDay(min), now, locale).toLowerCase()} or later.` };
  }
  if (max && !inRange(day, null, max)) return { error: TOO_FAR_ERROR };
  return { value: startOfDay(day), error: null };
}

export function commitTimeText(
  text: string,
  min?: string | null,
  max?: string | null,
  locale = defaultLocale(),
): Commit<string> {
  if (!text.trim()) return { value: null, error: null };
  const time = parseTime(text);
  if (!time) return { error: TIME_HINT_ERROR };
  const t = minutesOf(time)!;
  const lo = minutesOf(min);
  const hi = minutesOf(max);
  if (lo !== null && t < lo) return { error: `Pick ${formatTimeValue(min!, locale)} or later.` };
  if (hi !== null && t > hi) return { error: `Pick ${formatTimeValue(max!, locale)} or earlier.` };
  return { value: time, error: null };
}

/** Every step of the day within the bounds ("HH:MM"). */
export function timeSteps(step: number, min?: string | null, max?: string | null): string[] {
  const lo = minutesOf(min) ?? 0;
  const hi = minutesOf(max) ?? 1439;
  const out: string[] = [];
  const size = Math.max(1, Math.floor(step));
  for (let m = 0; m < 1440; m += size) if (m >= lo && m <= hi) out.push(hhmm(m));
  return out;
}

/** The time to highlight on opening: first at or after the value (or 09:00), else the last. */
export function openingTimeIndex(steps: readonly string[], value?: string | null): number {
  if (steps.length === 0) return -1;
  const from = minutesOf(value) ?? 9 * 60;
  const i = steps.findIndex((s) => minutesOf(s)! >= from);
  return i >= 0 ? i : steps.length - 1;
}

/** Rounds a moment up to the next whole step of minutes. */
export function roundUpToStep(d: Date, step: number): Date {
  const r = new Date(d.getTime());
  const extra = r.getSeconds() > 0 || r.getMilliseconds() > 0 ? 1 : 0;
  r.setSeconds(0, 0);
  const mins = r.getHours() * 60 + r.getMinutes() + extra;
  const up = Math.ceil(mins / step) * step;
  return new Date(r.getFullYear(), r.getMonth(), r.getDate(), 0, up);
}

/** Picking a day keeps the time (or 09:00), then pulls it inside the bounds. */
export function pickDay(
  day: Date,
  time: string | null,
  step: number,
  min?: Date | null,
  max?: Date | null,
): Date {
  let at = atTime(day, time ?? "09:00");
  if (min && at < min) at = roundUpToStep(min, step);
  if (max && at > max) at = new Date(max.getTime());
  return at;
}

/** The time list's bounds on a given day of the date-and-time picker. */
export function timeBoundsOn(
  day: Date | null,
  min?: Date | null,
  max?: Date | null,
): { min?: string; max?: string } {
  const out: { min?: string; max?: string } = {};
  if (!day) return out;
  if (min && dayDiff(min, day) === 0) {
    const m = new Date(min.getTime());
    if (m.getSeconds() > 0 || m.getMilliseconds() > 0) m.setMinutes(m.getMinutes() + 1, 0, 0);
    out.min = timeOfDay(m);
  }
  if (max && dayDiff(max, day) === 0) out.max = timeOfDay(max);
  return out;
}

/** The live line under the date-and-time picker when a summary verb is given. */
export function dateTimeSummary(
  summary: string,
  value: Date,
  now: Date,
  min?: Date | null,
  max?: Date | null,
  locale = defaultLocale(),
): string {
  if (value.getTime() <= now.getTime()) return PASSED_ERROR;
  if (min && value < min) {
    const day = shortDayLabel(startOfDay(min), now, locale);
    const relative = /^(Today|Tomorrow|Yesterday)$/.test(day) ? day.toLowerCase() : day;
    return `Pick ${relative} at ${localeTime(min, locale)} or later.`;
  }
  if (max && value > max) return TOO_FAR_ERROR;
  const diff = dayDiff(now, value);
  const when =
    diff === 0 ? "today" : diff === 1 ? "tomorrow" : `on ${shortDayLabel(value, now, locale)}`;
  const zone =
    value.getTimezoneOffset() !== now.getTimezoneOffset() ? ` ${shortZoneName(value, locale)}` : "";
  return `${summary} ${when} at ${localeTime(value, locale)}${zone} (${relativeTime(value, now)})`;
}
