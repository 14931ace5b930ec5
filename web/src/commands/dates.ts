// The commands' own reader of dates and times ("tomorrow 9am", "next mon", "21 Oct", "2h"),
// and finding one at the start or end of a command's arguments. The pickers' parser has
// other rules and stays apart.
import { dayDiff, makeDay, startOfDay, timeOfDay as clockTime } from "../lib/dates";
import type { ParsedTime, Token } from "./types";

export interface MomentOptions {
  now: Date;
  direction?: "future" | "past";
  dayFirst: boolean;
}

export interface ClockTime {
  hour: number;
  minute: number;
}

const MINUTE = 60_000;
const HOUR = 3_600_000;

/** "noon", "9", "9:30", "9pm", "12a"…; a bare number only when allowed. */
export function timeOfDay(word: string, allowBare: boolean): ClockTime | null {
  const w = word.toLowerCase();
  if (w === "noon" || w === "midday") return { hour: 12, minute: 0 };
  if (w === "midnight") return { hour: 0, minute: 0 };
  const m = /^(\d{1,2})(?::(\d{2}))?(am|pm|a|p)?$/.exec(w);
  if (!m) return null;
  const [, h, min, suffix] = m;
  if (min === undefined && suffix === undefined && !allowBare) return null;
  let hour = Number(h);
  const minute = min === undefined ? 0 : Number(min);
  if (minute > 59) return null;
  if (suffix) {
    if (hour < 1 || hour > 12) return null;
    const pm = suffix.startsWith("p");
    hour = (hour % 12) + (pm ? 12 : 0);
  } else if (hour > 23) return null;
  return { hour, minute };
}

const TODAY_WORDS = new Set(["today", "tod"]);
const TOMORROW_WORDS = new Set(["tomorrow", "tmrw", "tmr", "tmw", "tom"]);
/** Weekday names and their short forms, Sunday 0. */
export const WEEKDAY_NUMBERS: Record<string, number> = {
  sun: 0,
  sunday: 0,
  mon: 1,
  monday: 1,
  tue: 2,
  tues: 2,
  tuesday: 2,
  wed: 3,
  weds: 3,
  wednesday: 3,
  thu: 4,
  thur: 4,
  thurs: 4,
  thursday: 4,
  fri: 5,
  friday: 5,
  sat: 6,
  saturday: 6,
};
/** Words after which a bare number reads as an hour ("tomorrow 9"). */
const HOUR_AFTER = new Set([
  ...TODAY_WORDS,
  ...TOMORROW_WORDS,
  "tonight",
  "yesterday",
  "week",
  ...Object.keys(WEEKDAY_NUMBERS),
]);
const MONTHS = [
  "january",
  "february",
  "march",
  "april",
  "may",
  "june",
  "july",
  "august",
  "september",
  "october",
  "november",
  "december",
];
const UNIT_WORDS: Record<string, "m" | "h" | "d" | "w"> = {
  min: "m",
  mins: "m",
  minute: "m",
  minutes: "m",
  m: "m",
  hr: "h",
  hrs: "h",
  hour: "h",
  hours: "h",
  h: "h",
  day: "d",
  days: "d",
  d: "d",
  week: "w",
  weeks: "w",
  wk: "w",
  wks: "w",
  w: "w",
};

/** The month (0–11) a word names: at least three letters of its full name ("sept", "octo"). */
function monthOf(word: string): number | null {
  if (word.length < 3) return null;
  const i = MONTHS.findIndex((full) => full.startsWith(word));
  return i < 0 ? null : i;
}

/** Lower-cased words, split at commas, "9 am" joined into "9am", "1st" read as "1". */
export function words(text: string): string[] {
  const raw = text.toLowerCase().replace(/,/g, " ").split(/\s+/).filter(Boolean);
  const out: string[] = [];
  for (const word of raw) {
    const suffix = /^(a|p)\.?m\.?$/.exec(word);
    const prev = out[out.length - 1];
    if (suffix && prev && /^\d{1,2}(:\d{2})?$/.test(prev)) {
      out[out.length - 1] = `${prev}${suffix[1]}m`;
      continue;
    }
    out.push(
      word
        .replace(/^(\d+)(st|nd|rd|th)$/, "$1")
        .replace(/^(\d{1,2}(?::\d{2})?)(a|p)\.m\.?$/, "$1$2m"),
    );
  }
  return out;
}

interface Span {
  days: number;
  ms: number;
  /** The last unit was minutes or hours. */
  timed: boolean;
}

function spanOf(parts: [number, "m" | "h" | "d" | "w"][]): Span | null {
  const span: Span = { days: 0, ms: 0, timed: false };
  for (const [n, unit] of parts) {
    if (unit === "m") span.ms += n * MINUTE;
    else if (unit === "h") span.ms += n * HOUR;
    else span.days += unit === "d" ? n : 7 * n;
    span.timed = unit === "m" || unit === "h";
  }
  return span.ms > 0 || span.days > 0 ? span : null;
}

/** "2h", "1h30m", "3d"; also "2 hours", "an hour" when the text is relative. */
function relativeSpan(ws: string[], relative: boolean): Span | null {
  const [first = "", second = ""] = ws;
  if (ws.length === 1 && /^(\d+[mhdw])+$/.test(first)) {
    const parts = [...first.matchAll(/(\d+)([mhdw])/g)].map(
      (m) => [Number(m[1]), m[2]] as [number, "m" | "h" | "d" | "w"],
    );
    return spanOf(parts);
  }
  if (relative && ws.length === 2) {
    const unit = UNIT_WORDS[second];
    if (!unit) return null;
    const n = first === "a" || first === "an" ? 1 : /^\d+$/.test(first) ? Number(first) : NaN;
    if (Number.isNaN(n)) return null;
    return spanOf([[n, unit]]);
  }
  return null;
}

/**
 * Days and weeks step calendar days (the same wall-clock time n days on, whatever a
 * daylight-saving night does); minutes and hours are real time.
 */
function applySpan(now: Date, span: Span, sign: 1 | -1): ParsedTime {
  const stepped = new Date(now.getTime());
  if (span.days) stepped.setDate(stepped.getDate() + sign * span.days);
  const at = new Date(stepped.getTime() + sign * span.ms);
  return span.timed ? { at, hasTime: true } : { at: startOfDay(at), hasTime: false };
}

function dayOffset(day: Date, n: number): Date {
  return new Date(day.getFullYear(), day.getMonth(), day.getDate() + n);
}

/** Monday of the week the day is in (weeks run Monday to Sunday). */
function mondayOf(day: Date): Date {
  return dayOffset(day, -((day.getDay() + 6) % 7));
}

interface NamedDay {
  day: Date;
  defaultTime?: ClockTime;
}

/** Without a year: this year, or the next (last) one when it has passed (not come yet). */
function inYear(today: Date, month: number, date: number, past: boolean): Date | null {
  const day = makeDay(today.getFullYear(), month, date);
  if (!day) return null;
  if (!past && day < today) return makeDay(today.getFullYear() + 1, month, date);
  if (past && day > today) return makeDay(today.getFullYear() - 1, month, date);
  return day;
}

function fullYear(text: string): number {
  return text.length === 2 ? 2000 + Number(text) : Number(text);
}

function namedDay(ws: string[], today: Date, past: boolean, dayFirst: boolean): NamedDay | null {
  const text = ws.join(" ");
  if (TODAY_WORDS.has(text)) return { day: today };
  if (text === "tonight") return { day: today, defaultTime: { hour: 20, minute: 0 } };
  if (TOMORROW_WORDS.has(text)) return { day: dayOffset(today, 1) };
  if (text === "yesterday") return { day: dayOffset(today, -1) };
  if (text === "eod") return { day: today, defaultTime: { hour: 17, minute: 0 } };
  if (text === "eow") {
    return {
      day: dayOffset(today, (5 - today.getDay() + 7) % 7),
      defaultTime: { hour: 17, minute: 0 },
    };
  }
  if (text === "next week") return { day: dayOffset(mondayOf(today), 7) };
  if (text === "last week") return { day: dayOffset(mondayOf(today), -7) };

  const weekday = /^(?:(next|this|last|on) )?([a-z]+)$/.exec(text);
  const target = weekday ? WEEKDAY_NUMBERS[weekday[2] ?? ""] : undefined;
  if (weekday && target !== undefined) {
    const which = weekday[1];
    if (which === "last" || past) {
      return { day: dayOffset(today, -((today.getDay() - target + 7) % 7 || 7)) };
    }
    const inWeek = dayOffset(mondayOf(today), (target + 6) % 7);
    if (which === "next") return { day: dayOffset(inWeek, 7) };
    if (which === "this") return inWeek < today ? null : { day: inWeek };
    return { day: dayOffset(today, (target - today.getDay() + 7) % 7 || 7) };
  }

  const iso = /^(\d{4})-(\d{1,2})-(\d{1,2})$/.exec(text);
  if (iso) {
    const day = makeDay(Number(iso[1]), Number(iso[2]) - 1, Number(iso[3]));
    return day && { day };
  }

  const numeric = /^(\d{1,2})([/.])(\d{1,2})(?:\2(\d{2}|\d{4}))?$/.exec(text);
  if (numeric) {
    const [a, b] = [Number(numeric[1]), Number(numeric[3])];
    const [date, month] = dayFirst ? [a, b] : [b, a];
    const day = numeric[4]
      ? makeDay(fullYear(numeric[4]), month - 1, date)
      : inYear(today, month - 1, date, past);
    return day && { day };
  }

  if (ws.length === 2 || ws.length === 3) {
    const [a = "", b = "", year = null] = ws;
    if (year !== null && !/^\d{4}$/.test(year)) return null;
    let month = monthOf(a);
    let date = b;
    if (month === null) {
      month = monthOf(b);
      date = a;
    }
    if (month === null || !/^\d{1,2}$/.test(date)) return null;
    const day = year
      ? makeDay(Number(year), month, Number(date))
      : inYear(today, month, Number(date), past);
    return day && { day };
  }
  return null;
}

/** Finds the one time of day among the words and takes it out; false when "at" names none. */
function takeTime(ws: string[]): { time: ClockTime | null; rest: string[] } | false {
  const at = ws.indexOf("at");
  if (at >= 0 && at + 1 < ws.length) {
    const time = timeOfDay(ws[at + 1] ?? "", true);
    if (!time) return false;
    return { time, rest: [...ws.slice(0, at), ...ws.slice(at + 2)] };
  }
  for (const [i, word] of ws.entries()) {
    const next = ws[i + 1];
    if (/^\d{1,2}$/.test(word) && next !== undefined && monthOf(next) !== null) continue;
    const time = timeOfDay(word, HOUR_AFTER.has(ws[i - 1] ?? ""));
    if (time) return { time, rest: [...ws.slice(0, i), ...ws.slice(i + 1)] };
  }
  return { time: null, rest: ws };
}

function atClock(day: Date, time: ClockTime): Date {
  return new Date(day.getFullYear(), day.getMonth(), day.getDate(), time.hour, time.minute);
}

/** A date or time in the text, or null when it doesn't read as one. */
export function parseMoment(text: string, options: MomentOptions): ParsedTime | null {
  const { now, dayFirst } = options;
  const past = options.direction === "past";
  let ws = words(text);
  let relative = past;
  if (!past && ws[0] === "in") {
    ws = ws.slice(1);
    relative = true;
  }
  if (past && ws[ws.length - 1] === "ago") ws = ws.slice(0, -1);
  if (ws.length === 0) return null;

  const span = relativeSpan(ws, relative);
  if (span) return applySpan(now, span, past ? -1 : 1);

  const found = takeTime(ws);
  if (!found) return null;
  const today = startOfDay(now);
  const named = found.rest.length ? namedDay(found.rest, today, past, dayFirst) : null;
  if (found.rest.length && !named) return null;

  if (!named) {
    if (!found.time) return null;
    let at = atClock(today, found.time);
    if (!past && at <= now) at = atClock(dayOffset(today, 1), found.time);
    if (past && at > now) at = atClock(dayOffset(today, -1), found.time);
    return { at, hasTime: true };
  }
  const time = found.time ?? named.defaultTime;
  return time ? { at: atClock(named.day, time), hasTime: true } : { at: named.day, hasTime: false };
}

/** The moment a command acts at: a day alone means 09:00 of it. */
export function withDefaultHour(time: ParsedTime): Date {
  if (time.hasTime) return new Date(time.at.getTime());
  return atClock(time.at, { hour: 9, minute: 0 });
}

const SHORT_WEEKDAY_NUMBERS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"];
const SHORT_MONTHS = MONTHS.map((m) => m.charAt(0).toUpperCase() + m.slice(1, 3));

/** "today 09:00", "tomorrow", "Fri 17:00", "Oct 21 09:00" for confirmations. */
export function momentPhrase(at: Date, now: Date, dayOnly = false): string {
  const days = dayDiff(now, at);
  const day =
    days === 0
      ? "today"
      : days === 1
        ? "tomorrow"
        : days === -1
          ? "yesterday"
          : days >= 2 && days <= 6
            ? (SHORT_WEEKDAY_NUMBERS[at.getDay()] ?? "")
            : `${SHORT_MONTHS[at.getMonth()] ?? ""} ${at.getDate()}`;
  return dayOnly ? day : `${day} ${clockTime(at)}`;
}

const MOST_WORDS = 6;

/** A date in the last words; the words before it stay, less a trailing connector ("by"). */
export function dateAtEnd(
  tokens: readonly Token[],
  options: MomentOptions,
  connectors: readonly string[],
): { time: ParsedTime; rest: Token[]; used: number } | null {
  for (let n = Math.min(MOST_WORDS, tokens.length); n >= 1; n--) {
    const tail = tokens.slice(tokens.length - n);
    if (tail.some((t) => t.quoted)) continue;
    const time = parseMoment(tail.map((t) => t.text).join(" "), options);
    if (!time) continue;
    const rest = tokens.slice(0, tokens.length - n);
    const last = rest[rest.length - 1];
    if (last && !last.quoted && connectors.includes(last.text.toLowerCase())) {
      return { time, rest: rest.slice(0, -1), used: n + 1 };
    }
    return { time, rest, used: n };
  }
  return null;
}

/** A date in the first words; the rest stay. */
export function dateAtStart(
  tokens: readonly Token[],
  options: MomentOptions,
): { time: ParsedTime; rest: Token[]; used: number } | null {
  for (let n = Math.min(MOST_WORDS, tokens.length); n >= 1; n--) {
    const head = tokens.slice(0, n);
    if (head.some((t) => t.quoted)) continue;
    const time = parseMoment(head.map((t) => t.text).join(" "), options);
    if (time) return { time, rest: tokens.slice(n), used: n };
  }
  return null;
}
