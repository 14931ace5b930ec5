// A stretch of time as the away digest heads it: "Today, 9:00 AM – 5:30 PM".
import { type DateInput, dayDiff, sameDay, toDate } from "./days";
import { defaultLocale, formatWith, localeTime } from "./locale";

/** "Today, 9:00 AM", "Tomorrow, …", "Yesterday, …", else "Mon, Oct 12, 9:00 AM". */
export function dayAndTime(d: Date, now: Date = new Date(), locale = defaultLocale()): string {
  const time = localeTime(d, locale);
  const diff = dayDiff(now, d);
  if (diff === 0) return `Today, ${time}`;
  if (diff === 1) return `Tomorrow, ${time}`;
  if (diff === -1) return `Yesterday, ${time}`;
  return `${formatWith(d, locale, { weekday: "short", month: "short", day: "numeric" })}, ${time}`;
}

/**
 * The start in full, then " – " and the end: a time alone when both fall on the same day,
 * else in full too. A missing end leaves the start alone; a missing start gives "".
 */
export function awayRange(
  from: DateInput,
  to: DateInput,
  now: Date = new Date(),
  locale = defaultLocale(),
): string {
  const start = toDate(from);
  if (!start) return "";
  const end = toDate(to);
  const head = dayAndTime(start, now, locale);
  if (!end) return head;
  const tail = sameDay(start, end) ? localeTime(end, locale) : dayAndTime(end, now, locale);
  return `${head} – ${tail}`;
}
