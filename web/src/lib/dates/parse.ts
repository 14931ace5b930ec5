// Reading what people type as a time of day or a date.
import { addDays, addMonths, makeDay, startOfDay } from "./days";
import { isDayFirst } from "./locale";

/** "9am", "14:30", "7.45", "930", "noon" → "HH:MM"; null when it is not a time. */
export function parseTime(text: string): string | null {
  const t = text.toLowerCase().replace(/\s+/g, "");
  if (t === "noon" || t === "midday") return "12:00";
  if (t === "midnight") return "00:00";
  const m =
    /^(\d{1,2})(?:[:.h](\d{2}))?h?(am|pm|a|p)?$/.exec(t) ??
    /^(\d{1,2})(\d{2})h?(am|pm|a|p)?$/.exec(t);
  if (!m) return null;
  let hour = Number(m[1]);
  const minute = m[2] === undefined ? 0 : Number(m[2]);
  const suffix = m[3];
  if (minute > 59) return null;
  if (suffix) {
    if (hour < 1 || hour > 12) return null;
    const pm = suffix.startsWith("p");
    if (hour === 12) hour = pm ? 12 : 0;
    else if (pm) hour += 12;
  }
  if (hour > 23) return null;
  return `${String(hour).padStart(2, "0")}:${String(minute).padStart(2, "0")}`;
}

const MONTH_KEYS = [
  "jan",
  "feb",
  "mar",
  "apr",
  "may",
  "jun",
  "jul",
  "aug",
  "sep",
  "oct",
  "nov",
  "dec",
];
const WEEKDAY_NAMES = [
  "sunday",
  "monday",
  "tuesday",
  "wednesday",
  "thursday",
  "friday",
  "saturday",
];

function monthIndex(word: string): number {
  return word.length >= 3 ? MONTH_KEYS.indexOf(word.slice(0, 3)) : -1;
}

function weekdayIndex(word: string): number {
  return word.length >= 3 ? WEEKDAY_NAMES.findIndex((name) => name.startsWith(word)) : -1;
}

function fullYear(text: string | undefined): number | undefined {
  if (text === undefined) return undefined;
  const n = Number(text);
  return text.length === 2 ? 2000 + n : n;
}

/** A date without a year that falls before today means next year's. */
function dated(year: number | undefined, month: number, day: number, today: Date): Date | null {
  if (year !== undefined) return makeDay(year, month, day);
  const d = makeDay(today.getFullYear(), month, day);
  if (!d) return null;
  return d < today ? makeDay(today.getFullYear() + 1, month, day) : d;
}

/**
 * Reads a typed date relative to today: "tomorrow", "in 3 days", "next mon", "2026-10-21",
 * "21/10", "21 oct", "oct 21st 2027". Returns local midnight, or null.
 */
export function parseDate(text: string, now: Date = new Date(), locale?: string): Date | null {
  const t = text.toLowerCase().replace(/,/g, " ").replace(/\s+/g, " ").trim();
  if (!t) return null;
  const today = startOfDay(now);

  if (t === "today" || t === "tod" || t === "now") return today;
  if (t === "tomorrow" || t === "tmr" || t === "tom" || t === "tmrw") return addDays(today, 1);
  if (t === "yesterday") return addDays(today, -1);

  let m = /^in (\d{1,3}) (day|days|week|weeks|month|months)$/.exec(t);
  if (m) {
    const n = Number(m[1]);
    if (m[2]!.startsWith("day")) return addDays(today, n);
    if (m[2]!.startsWith("week")) return addDays(today, n * 7);
    return addMonths(today, n);
  }

  m = /^(?:(next|this) )?([a-z]+)$/.exec(t);
  if (m) {
    const wd = weekdayIndex(m[2]!);
    if (wd >= 0) {
      let ahead = (wd - today.getDay() + 7) % 7;
      if (ahead === 0 && m[1] === "next") ahead = 7;
      return addDays(today, ahead);
    }
  }

  m = /^(\d{4})-(\d{1,2})-(\d{1,2})$/.exec(t);
  if (m) return makeDay(Number(m[1]), Number(m[2]) - 1, Number(m[3]));

  m = /^(\d{1,2})[/.-](\d{1,2})(?:[/.-](\d{4}|\d{2}))?$/.exec(t);
  if (m) {
    const a = Number(m[1]);
    const b = Number(m[2]);
    const [day, month] = isDayFirst(locale) ? [a, b] : [b, a];
    return dated(fullYear(m[3]), month - 1, day, today);
  }

  m = /^(\d{1,2})(?:st|nd|rd|th)? ([a-z]{3,})\.?(?: (\d{4}))?$/.exec(t);
  if (m) {
    const month = monthIndex(m[2]!);
    return month < 0 ? null : dated(fullYear(m[3]), month, Number(m[1]), today);
  }

  m = /^([a-z]{3,})\.? (\d{1,2})(?:st|nd|rd|th)?(?: (\d{4}))?$/.exec(t);
  if (m) {
    const month = monthIndex(m[1]!);
    return month < 0 ? null : dated(fullYear(m[3]), month, Number(m[2]), today);
  }

  return null;
}
