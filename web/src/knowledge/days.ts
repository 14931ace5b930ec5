// When a fact is due or was checked, in days from now.
import { toDate, type DateInput } from "../lib/dates";

const DAY = 86_400_000;

/** "today", "tomorrow", "in 3 days", "yesterday", "3 days ago"; "" for no time. */
export function relativeDays(value: DateInput, now: Date = new Date()): string {
  const at = toDate(value);
  if (!at) return "";
  // Math.round gives -0 just short of a day back; it reads as today either way.
  const days = Math.round((at.getTime() - now.getTime()) / DAY);
  if (days === 0) return "today";
  if (days === 1) return "tomorrow";
  if (days === -1) return "yesterday";
  return days > 1 ? `in ${days} days` : `${-days} days ago`;
}
