// Public-link expiry: presets that end at 23:59 local time on their day, a picked day up to a
// year ahead, and the texts for a link's expiry. Days are counted on the local calendar, so a
// daylight-saving change never moves the end to another day.
import { MONTHS, WEEKDAYS, addDays, endOfDay, pickedDayEnd, startOfDay } from "../../lib/dates";

export const EXPIRY_PRESETS = [1, 7, 30, 90] as const;
export const DEFAULT_EXPIRY_DAYS = 7;
export const PICK_MIN_DAYS = 1;
export const PICK_MAX_DAYS = 365;

export type ExpiryChoice = { kind: "preset"; days: number } | { kind: "pick"; day: Date | null };

export function presetLabel(days: number): string {
  return days === 1 ? "1 day" : `${days} days`;
}

/** The end of the day `days` days from today. */
export function presetEnd(days: number, now: Date): Date {
  return endOfDay(addDays(startOfDay(now), days), 0);
}

/** Where the picker starts: a requested preset, "Pick a day" for another number, else 7 days. */
export function startingChoice(requestedDays: number | null | undefined, now: Date): ExpiryChoice {
  if (typeof requestedDays !== "number" || !Number.isFinite(requestedDays)) {
    return { kind: "preset", days: DEFAULT_EXPIRY_DAYS };
  }
  if ((EXPIRY_PRESETS as readonly number[]).includes(requestedDays)) {
    return { kind: "preset", days: requestedDays };
  }
  const days = Math.min(PICK_MAX_DAYS, Math.max(PICK_MIN_DAYS, Math.round(requestedDays)));
  return { kind: "pick", day: addDays(startOfDay(now), days) };
}

/** The first and last day that can be picked. */
export function pickBounds(now: Date): { min: Date; max: Date } {
  const today = startOfDay(now);
  return { min: addDays(today, PICK_MIN_DAYS), max: addDays(today, PICK_MAX_DAYS) };
}

/** The moment the link stops working; null while no valid day is picked. */
export function choiceEnd(choice: ExpiryChoice, now: Date): Date | null {
  if (choice.kind === "preset") return presetEnd(choice.days, now);
  return pickedDayEnd(choice.day, now, PICK_MAX_DAYS);
}

/** "Friday, 12 June 2026". */
export function longDay(d: Date): string {
  return `${WEEKDAYS[d.getDay()]}, ${d.getDate()} ${MONTHS[d.getMonth()]} ${d.getFullYear()}`;
}

export function stopsLine(end: Date): string {
  return `Stops working at the end of ${longDay(end)}`;
}

const HOUR = 3_600_000;
const DAY = 24 * HOUR;

/** "No expiry", "Expired 3 June", "Expires in 5 h", "Expires tomorrow", "Expires in 6 days". */
export function expiryText(expiresAt: string | null | undefined, now: Date): string {
  if (!expiresAt) return "No expiry";
  const end = new Date(expiresAt);
  if (Number.isNaN(end.getTime())) return "No expiry";
  const left = end.getTime() - now.getTime();
  if (left <= 0) return `Expired ${end.getDate()} ${MONTHS[end.getMonth()]}`;
  if (left < DAY) return `Expires in ${Math.max(1, Math.floor(left / HOUR))} h`;
  const days = Math.round(left / DAY);
  return days <= 1 ? "Expires tomorrow" : `Expires in ${days} days`;
}

/** "3 June 2026", for revoked links. */
export function shortDate(value: string | null | undefined): string {
  if (!value) return "";
  const d = new Date(value);
  return Number.isNaN(d.getTime())
    ? ""
    : `${d.getDate()} ${MONTHS[d.getMonth()]} ${d.getFullYear()}`;
}
