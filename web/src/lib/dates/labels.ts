// Locale-aware labels for the pickers, reminders and scheduling.
import { addDays, dayDiff, startOfDay } from "./days";
import { defaultLocale, formatWith, localeTime } from "./locale";

/** "Today", "Tomorrow", "Yesterday", "Mon 21 Oct" (this year) or "21 Oct 2027". */
export function shortDayLabel(day: Date, now: Date = new Date(), locale = defaultLocale()): string {
  const diff = dayDiff(now, day);
  if (diff === 0) return "Today";
  if (diff === 1) return "Tomorrow";
  if (diff === -1) return "Yesterday";
  if (day.getFullYear() === now.getFullYear()) {
    return formatWith(day, locale, { weekday: "short", day: "numeric", month: "short" }).replace(
      /,/g,
      "",
    );
  }
  return formatWith(day, locale, { day: "numeric", month: "short", year: "numeric" });
}

/** The weekday, day and month without relative words ("Tue Dec 15"). */
export function shortDay(day: Date, locale = defaultLocale()): string {
  return formatWith(day, locale, { weekday: "short", day: "numeric", month: "short" }).replace(
    /,/g,
    "",
  );
}

/** "Monday, December 14, 2026": how a calendar day is announced. */
export function longDate(day: Date, locale = defaultLocale()): string {
  return formatWith(day, locale, {
    weekday: "long",
    day: "numeric",
    month: "long",
    year: "numeric",
  });
}

/** "today at 9:00 AM", "tomorrow at …", else "Wed, Dec 16 at 9:00 AM" (year when not this one). */
export function schedulePhrase(at: Date, now: Date = new Date(), locale = defaultLocale()): string {
  const time = localeTime(at, locale);
  const diff = dayDiff(now, at);
  if (diff === 0) return `today at ${time}`;
  if (diff === 1) return `tomorrow at ${time}`;
  const options: Intl.DateTimeFormatOptions = { weekday: "short", day: "numeric", month: "short" };
  if (at.getFullYear() !== now.getFullYear()) options.year = "numeric";
  return `${formatWith(at, locale, options)} at ${time}`;
}

export interface QuickPick {
  id: "in-30-minutes" | "tomorrow" | "monday";
  label: string;
  at: Date;
  hint: string;
}

/** The three quick choices offered when setting a reminder or scheduling a message. */
export function quickPicks(now: Date = new Date(), locale = defaultLocale()): QuickPick[] {
  const soon = new Date(now.getTime() + 30 * 60_000);
  soon.setSeconds(0, 0);
  const today = startOfDay(now);
  const nine = (d: Date) => new Date(d.getFullYear(), d.getMonth(), d.getDate(), 9, 0);
  const tomorrow = nine(addDays(today, 1));
  const nineText = localeTime(tomorrow, locale);
  const toMonday = (1 - today.getDay() + 7) % 7 || 7;
  const monday = nine(addDays(today, toMonday));
  return [
    { id: "in-30-minutes", label: "In 30 minutes", at: soon, hint: localeTime(soon, locale) },
    {
      id: "tomorrow",
      label: `Tomorrow at ${nineText}`,
      at: tomorrow,
      hint: shortDay(tomorrow, locale),
    },
    {
      id: "monday",
      label: toMonday === 1 ? `Monday at ${nineText} (tomorrow)` : `Next Monday at ${nineText}`,
      at: monday,
      hint: shortDay(monday, locale),
    },
  ];
}
