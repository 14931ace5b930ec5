// Time phrases and ranges in US English, the same on every engine: "Today, 9:00 AM – 5:30 PM".
// The away digest and the stand-in times both read them from here.
import { type DateInput, dayDiff, sameDay, toDate } from "./days";
import { shortMonth, shortWeekday, usTime } from "./phrases";

/** "Today, 9:00 AM", "Tomorrow, …", "Yesterday, …", else "Mon, Oct 12, 9:00 AM". */
export function dayAndTime(d: Date, now: Date = new Date()): string {
  const time = usTime(d);
  const diff = dayDiff(now, d);
  if (diff === 0) return `Today, ${time}`;
  if (diff === 1) return `Tomorrow, ${time}`;
  if (diff === -1) return `Yesterday, ${time}`;
  return `${shortWeekday(d)}, ${shortMonth(d)} ${d.getDate()}, ${time}`;
}

/**
 * The start in full, then " – " and the end: a time alone when both fall on the same day,
 * else in full too. A missing end leaves the start alone; a missing start gives "".
 */
export function awayRange(from: DateInput, to: DateInput, now: Date = new Date()): string {
  const start = toDate(from);
  if (!start) return "";
  const end = toDate(to);
  const head = dayAndTime(start, now);
  if (!end) return head;
  const tail = sameDay(start, end) ? usTime(end) : dayAndTime(end, now);
  return `${head} – ${tail}`;
}
