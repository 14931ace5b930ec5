// The scheduling choices and what they turn into: lengths, reminders, repetition and its end,
// the title sent, whether invitees are told, and the first start offered.
import { defaultLocale, formatTimeValue, hhmm, zoneDateKey, zoneWallTime } from "../../lib/dates";
import { lengthPhrase, meetingTime, repetitionPhrase, wallTime } from "./rules";
import type { Meeting, WeeklyRepeat } from "./types";

const MINUTE = 60_000;

export interface Choice<T> {
  value: T;
  label: string;
}

export const LENGTHS = [15, 30, 45, 60, 90] as const;

/** The lengths offered, with the meeting's own when it is another. */
export function lengthChoices(own?: number | null): Choice<number>[] {
  const values: number[] = [...LENGTHS];
  if (own && own > 0 && !values.includes(own)) values.push(own);
  return values.sort((a, b) => a - b).map((value) => ({ value, label: lengthPhrase(value) }));
}

export const REMINDERS = [null, 5, 10, 15, 30, 60] as const;

export function reminderLabel(minutes: number | null): string {
  if (minutes === null) return "Off";
  return minutes === 60 ? "1 hour" : `${minutes} min`;
}

export function reminderChoices(): Choice<number | null>[] {
  return REMINDERS.map((value) => ({ value, label: reminderLabel(value) }));
}

export type RepeatKind = "once" | "weekly" | "weekdays" | "custom";

const SHORT_DAYS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"];
const TWO_LETTER = ["Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"];

/** "Once", "Every {weekday of the start}", "Weekdays", "Pick days". */
export function repeatChoices(startWeekday: number): Choice<RepeatKind>[] {
  return [
    { value: "once", label: "Once" },
    { value: "weekly", label: `Every ${SHORT_DAYS[startWeekday] ?? ""}` },
    { value: "weekdays", label: "Weekdays" },
    { value: "custom", label: "Pick days" },
  ];
}

/** The kind a meeting's repetition reads as when it is edited. */
export function repeatKindOf(
  repeat: WeeklyRepeat | null | undefined,
  startWeekday: number,
): RepeatKind {
  const days = [...new Set(repeat?.days ?? [])].sort((a, b) => a - b);
  if (days.length === 0) return "once";
  if (days.length === 1 && days[0] === startWeekday) return "weekly";
  if (days.join() === "1,2,3,4,5") return "weekdays";
  return "custom";
}

export const FIRST_DAY_TITLE = "The first one is on this day";

/** The custom day buttons, Monday first; the start's weekday can't be taken off. */
export function dayButtons(startWeekday: number) {
  return [1, 2, 3, 4, 5, 6, 0].map((day) => ({
    day,
    label: TWO_LETTER[day]!,
    disabled: day === startWeekday,
    title: day === startWeekday ? FIRST_DAY_TITLE : undefined,
  }));
}

/** The days a repetition sends (0 = Sunday); the custom kind always holds the start's weekday. */
export function repeatDays(
  kind: RepeatKind,
  startWeekday: number,
  picked: readonly number[] = [],
): number[] {
  switch (kind) {
    case "once":
      return [];
    case "weekly":
      return [startWeekday];
    case "weekdays":
      return [1, 2, 3, 4, 5];
    case "custom":
      return [...new Set([startWeekday, ...picked])]
        .filter((d) => Number.isInteger(d) && d >= 0 && d <= 6)
        .sort((a, b) => a - b);
  }
}

export function repeatOf(
  kind: RepeatKind,
  startWeekday: number,
  picked: readonly number[] = [],
): WeeklyRepeat | null {
  const days = repeatDays(kind, startWeekday, picked);
  return days.length ? { kind: "weekly", days } : null;
}

export const REPEAT_WEEKS = [4, 8, 12, 26, 52] as const;

/** How long it repeats: weeks (0 = until stopped), or null to keep the meeting's own end. */
export function repeatEndChoices(repeatUntil?: string | null): Choice<number | null>[] {
  const choices: Choice<number | null>[] = [
    { value: 0, label: "Until you stop it" },
    ...REPEAT_WEEKS.map((n) => ({ value: n, label: `For ${n} weeks` })),
  ];
  if (repeatUntil) choices.push({ value: null, label: `Until ${repeatUntil}` });
  return choices;
}

/** The calendar date in the zone n weeks after the start, "YYYY-MM-DD"; null for no end. */
export function repeatUntilFor(start: Date, weeks: number, zone: string): string | null {
  if (!(weeks > 0)) return null;
  const w = zoneWallTime(start, zone);
  if (!w) return null;
  return zoneDateKey(new Date(Date.UTC(w.year, w.month, w.day + weeks * 7, 12)), "UTC");
}

/** The trimmed title, else "Huddle with …" the people invited, else "Huddle". */
export function titleToSend(title: string, names: readonly string[]): string {
  const trimmed = title.trim();
  if (trimmed) return trimmed;
  if (names.length === 0) return "Huddle";
  if (names.length === 1) return `Huddle with ${names[0]}`;
  if (names.length === 2) return `Huddle with ${names[0]} and ${names[1]}`;
  return `Huddle with ${names[0]} and ${names.length - 1} others`;
}

/** The default title of a new meeting in a room ("Huddle in #design"); empty elsewhere. */
export const defaultTitle = (roomName?: string | null) =>
  roomName ? `Huddle in #${roomName}` : "";

/** What decides whether invitees hear about an edit. */
export interface TimingDraft {
  startsAt: string;
  durationMinutes: number;
  timeZone: string;
  repeat: WeeklyRepeat | null;
}

const daysKey = (r: WeeklyRepeat | null | undefined) =>
  [...new Set(r?.days ?? [])].sort((a, b) => a - b).join();

/**
 * Whether "tell the invitees" starts ticked: always for a new meeting; for an edit only when the
 * start, length, time zone or repetition changed.
 */
export function notifyTicked(original: Meeting | null | undefined, draft: TimingDraft): boolean {
  if (!original) return true;
  const first = Date.parse(original.firstStartsAt ?? original.startsAt);
  return (
    first !== Date.parse(draft.startsAt) ||
    original.durationMinutes !== draft.durationMinutes ||
    original.timeZone !== draft.timeZone ||
    daysKey(original.repeat) !== daysKey(draft.repeat)
  );
}

/** Whether the check box shows: someone is chosen, or the edited meeting has other invitees. */
export function notifyShown(
  chosen: number,
  original: Meeting | null | undefined,
  userId: string,
): boolean {
  if (chosen > 0) return true;
  return !!original?.invitees.some((i) => i.memberId !== userId);
}

export function notifyLabel(editing: boolean): string {
  return editing ? "Let everyone invited know about the change" : "Notify everyone invited";
}

/** The next quarter hour at least `minutes` from now. */
export function nextQuarterHour(now: Date, minutes: number): Date {
  const step = 15 * MINUTE;
  return new Date(Math.ceil((now.getTime() + minutes * MINUTE) / step) * step);
}

export const START_PASSED = "That time has passed. Pick a later one.";
export const PICK_SOMEONE = "Pick at least one person.";

/**
 * "10:00 AM–10:30 AM · 30 min · weekly on mondays · overlaps Review", read in the chosen zone,
 * in the locale's clock like the slots above it.
 */
export function whenLine(
  start: Date,
  minutes: number,
  repeat: WeeklyRepeat | null,
  overlap: Pick<Meeting, "title"> | null,
  zone?: string,
  locale: string = defaultLocale(),
): string {
  const end = new Date(start.getTime() + minutes * MINUTE);
  const clock = (at: Date) => {
    const w = wallTime(at, zone);
    return formatTimeValue(hhmm(w.hour * 60 + w.minute), locale);
  };
  const parts = [`${clock(start)}–${clock(end)}`, lengthPhrase(minutes)];
  const repetition = repetitionPhrase(repeat);
  if (repetition) parts.push(repetition.toLowerCase());
  if (overlap) parts.push(`overlaps ${overlap.title}`);
  return parts.join(" · ");
}

/** The toast after saving: "Saved {title}." or "{title} is on for today, 10:00–10:30." */
export function savedMessage(
  saved: Meeting,
  editing: boolean,
  told: boolean,
  now: Date,
  zone?: string,
): string {
  const when = meetingTime(saved, now, zone).replace(/^(Today|Tomorrow)/, (d) => d.toLowerCase());
  const head = editing ? `Saved ${saved.title}.` : `${saved.title} is on for ${when}.`;
  const anyone = saved.invitees.length > 0;
  return told && anyone ? `${head} Everyone invited has been told.` : head;
}
