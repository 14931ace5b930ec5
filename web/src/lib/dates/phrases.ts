// Short phrases for times, sizes, counts and names, in US English.
import { type DateInput, dayDiff, toDate } from "./days";
import { isolateText, isolated } from "../bidi";

/** Month names, January first. */
export const MONTHS = [
  "January",
  "February",
  "March",
  "April",
  "May",
  "June",
  "July",
  "August",
  "September",
  "October",
  "November",
  "December",
];
/** Weekday names, Sunday first, as `Date.getDay()` counts. */
export const WEEKDAYS = [
  "Sunday",
  "Monday",
  "Tuesday",
  "Wednesday",
  "Thursday",
  "Friday",
  "Saturday",
];

/** "Jan" */
export const shortMonth = (d: Date) => MONTHS[d.getMonth()]!.slice(0, 3);

/** "Mon" */
export const shortWeekday = (d: Date) => WEEKDAYS[d.getDay()]!.slice(0, 3);

/** "9:05 AM": hour without padding, two-digit minutes. */
export function usTime(d: Date): string {
  const h = d.getHours();
  const h12 = h % 12 === 0 ? 12 : h % 12;
  return `${h12}:${String(d.getMinutes()).padStart(2, "0")} ${h < 12 ? "AM" : "PM"}`;
}

export function ordinal(n: number): string {
  const mod100 = n % 100;
  if (mod100 >= 11 && mod100 <= 13) return `${n}th`;
  switch (n % 10) {
    case 1:
      return `${n}st`;
    case 2:
      return `${n}nd`;
    case 3:
      return `${n}rd`;
    default:
      return `${n}th`;
  }
}

function monthDay(d: Date, now: Date): string {
  const year = d.getFullYear() === now.getFullYear() ? "" : `, ${d.getFullYear()}`;
  return `${shortMonth(d)} ${d.getDate()}${year}`;
}

const NEAR_DAYS: Record<number, string> = { [-1]: "tomorrow", 0: "today", 1: "yesterday" };

/**
 * A day inside running text, after "on", "since", "from" or "until": "Dec 17", with the year
 * when not this one. Headings and stamps say "Today" and "Yesterday", which read wrong there
 * ("on Today"). With `time` it's a moment: "today at 9:05 AM", "yesterday at …", "tomorrow at …",
 * else "Dec 17 at 9:05 AM" (no "on" before it then).
 */
export function sentenceDate(
  value: DateInput,
  now: Date = new Date(),
  options: { time?: boolean } = {},
): string {
  const d = toDate(value);
  if (!d) return "";
  if (!options.time) return monthDay(d, now);
  const day = NEAR_DAYS[dayDiff(d, now)] ?? monthDay(d, now);
  return `${day} at ${usTime(d)}`;
}

/** Today: the time; yesterday: "Yesterday, 9:05 AM"; else "Oct 21" or "Oct 21, 2025". */
export function shortStamp(value: DateInput, now: Date = new Date()): string {
  const d = toDate(value);
  if (!d) return "";
  const diff = dayDiff(d, now);
  if (diff === 0) return usTime(d);
  if (diff === 1) return `Yesterday, ${usTime(d)}`;
  return monthDay(d, now);
}

/** "Today", "Yesterday", or "Monday, October 21st" with ", 2025" in another year. */
export function dayHeading(value: DateInput, now: Date = new Date()): string {
  const d = toDate(value);
  if (!d) return "";
  const diff = dayDiff(d, now);
  if (diff === 0) return "Today";
  if (diff === 1) return "Yesterday";
  const year = d.getFullYear() === now.getFullYear() ? "" : `, ${d.getFullYear()}`;
  return `${WEEKDAYS[d.getDay()]}, ${MONTHS[d.getMonth()]} ${ordinal(d.getDate())}${year}`;
}

/** Grouping key of the local day: "2026-1-5". */
export function dayKey(value: DateInput): string {
  const d = toDate(value);
  if (!d) return "";
  return `${d.getFullYear()}-${d.getMonth() + 1}-${d.getDate()}`;
}

export function stampWithTime(value: DateInput, now: Date = new Date()): string {
  const d = toDate(value);
  if (!d) return "";
  const diff = dayDiff(d, now);
  if (diff === 0) return usTime(d);
  if (diff === 1) return `Yesterday at ${usTime(d)}`;
  return `${monthDay(d, now)} at ${usTime(d)}`;
}

export function longStamp(value: DateInput, now: Date = new Date()): string {
  const d = toDate(value);
  return d ? `${dayHeading(d, now)} at ${usTime(d)}` : "";
}

export function editedStamp(value: DateInput, now: Date = new Date()): string {
  const d = toDate(value);
  return d ? `Edited ${monthDay(d, now)} at ${usTime(d)}` : "";
}

export function todayAwareStamp(value: DateInput, now: Date = new Date()): string {
  const d = toDate(value);
  if (!d) return "";
  return dayDiff(d, now) === 0 ? `Today, ${usTime(d)}` : shortStamp(d, now);
}

export function lastSeen(value: DateInput, now: Date = new Date()): string {
  const d = toDate(value);
  if (!d) return "never";
  const diff = dayDiff(d, now);
  if (diff === 0) return `today at ${usTime(d)}`;
  if (diff === 1) return `yesterday at ${usTime(d)}`;
  return `${shortMonth(d)} ${d.getDate()} at ${usTime(d)}`;
}

/** "just now", "12 min", "3 h", "2 days": each unit rounded from the one before. */
export function elapsed(since: DateInput, now: Date = new Date()): string {
  const d = toDate(since);
  if (!d) return "";
  const seconds = Math.max(0, (now.getTime() - d.getTime()) / 1000);
  if (seconds < 60) return "just now";
  const minutes = Math.round(seconds / 60);
  if (minutes < 60) return `${minutes} min`;
  const hours = Math.round(minutes / 60);
  if (hours < 24) return `${hours} h`;
  const days = Math.round(hours / 24);
  return days === 1 ? "1 day" : `${days} days`;
}

/** "4:05" or "1:02:03" for a number of seconds; "—" for none. */
export function clockDuration(seconds: number | null | undefined): string {
  if (seconds === null || seconds === undefined || !Number.isFinite(seconds)) return "—";
  const total = Math.max(0, Math.round(seconds));
  const h = Math.floor(total / 3600);
  const m = Math.floor((total % 3600) / 60);
  const s = String(total % 60).padStart(2, "0");
  return h > 0 ? `${h}:${String(m).padStart(2, "0")}:${s}` : `${m}:${s}`;
}

/** "now", "in 5 minutes", "2 hours ago", "in 3 days". */
export function relativeTime(value: DateInput, now: Date = new Date()): string {
  const d = toDate(value);
  if (!d) return "";
  const diff = d.getTime() - now.getTime();
  const abs = Math.abs(diff);
  if (abs < 60_000) return "now";
  const minutes = Math.floor(abs / 60_000);
  let n: number;
  let unit: string;
  if (minutes < 60) {
    n = minutes;
    unit = "minute";
  } else if (minutes < 2880) {
    n = Math.round(minutes / 60);
    unit = "hour";
  } else {
    n = Math.round(minutes / 1440);
    unit = "day";
  }
  const text = `${n} ${unit}${n === 1 ? "" : "s"}`;
  return diff > 0 ? `in ${text}` : `${text} ago`;
}

/** "512 B", "1.5 KB", "10 KB", "1 MB"; empty for a negative or non-finite number. */
export function formatSize(bytes: number): string {
  if (!Number.isFinite(bytes) || bytes < 0) return "";
  if (bytes < 1024) return `${Math.round(bytes)} B`;
  const units = ["KB", "MB", "GB"];
  let value = bytes / 1024;
  let i = 0;
  while (value >= 1024 && i < units.length - 1) {
    value /= 1024;
    i++;
  }
  const shown = value < 10 ? value.toFixed(1).replace(/\.0$/, "") : String(Math.round(value));
  return `${shown} ${units[i]}`;
}

/** "1 file", "3 files", "2 replies" with a given plural. */
export function countOf(n: number, word: string, plural?: string): string {
  return `${n} ${n === 1 ? word : (plural ?? `${word}s`)}`;
}

/** "Ana", "Ana and Bo", "Ana, Bo and Cy"; each name isolated. */
export function nameList(names: readonly string[]): string {
  const isolatedNames = names.map(isolateText);
  if (isolatedNames.length <= 1) return isolatedNames[0] ?? "";
  return `${isolatedNames.slice(0, -1).join(", ")} and ${isolatedNames[isolatedNames.length - 1]}`;
}

/** "a.txt", "a.txt and 1 more file", "a.txt and 4 more files". */
export function fileList(names: readonly string[]): string {
  if (names.length === 0) return "";
  const rest = names.length - 1;
  if (rest === 0) return names[0]!;
  return isolated`${names[0]} and ${rest} more file${rest === 1 ? "" : "s"}`;
}

export function firstName(displayName: string | null | undefined): string {
  return (displayName ?? "").trim().split(/\s+/)[0] || "Someone";
}
