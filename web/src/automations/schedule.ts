// Schedules: their wording, the common ones, switching what repeats, weekday toggles and the
// time zones offered. The server works out when they run; nothing here computes a next run.
import {
  WEEKDAYS,
  localZone,
  nameList,
  ordinal,
  timeSteps,
  zoneList,
  zoneWallTime,
} from "../lib/dates";
import { toggleWeekday, validDays } from "../work/todos/parts/repeat";
import { INTERVAL_MINUTES, type Schedule, type ScheduleKind } from "./types";

/** Schedule times are picked in steps of this many minutes. */
export const TIME_STEP_MINUTES = 15;
export const DEFAULT_TIME = "09:00";
export const MANUAL_TEXT = "When someone runs it";

const MONDAY_TO_FRIDAY = "1,2,3,4,5";
const WEEKEND = "0,6";

/** "Every day", "Every 2 days", "Every hour", "Every 3 hours", "Every 90 minutes". */
export function intervalText(minutes: number): string {
  if (minutes > 0 && minutes % 1440 === 0) {
    const days = minutes / 1440;
    return days === 1 ? "Every day" : `Every ${days} days`;
  }
  if (minutes > 0 && minutes % 60 === 0) {
    const hours = minutes / 60;
    return hours === 1 ? "Every hour" : `Every ${hours} hours`;
  }
  return `Every ${minutes} minutes`;
}

/** The interval select's options: each wording without its leading "Every ". */
export const INTERVAL_OPTIONS: readonly { minutes: number; label: string }[] = INTERVAL_MINUTES.map(
  (minutes) => ({
    minutes,
    label: intervalText(minutes).slice("Every ".length),
  }),
);

/** Monday first, Sunday last. */
const mondayFirst = (day: number) => (day + 6) % 7;

/** A schedule in words, as the editor, proposals and option labels show it. */
export function scheduleText(schedule: Schedule): string {
  switch (schedule.kind) {
    case "interval":
      return intervalText(schedule.minutes);
    case "monthly": {
      const last = schedule.day >= 29 ? " (or its last day)" : "";
      return `On the ${ordinal(schedule.day)} of each month${last} at ${schedule.time}`;
    }
    case "once":
      return `Once, on ${schedule.at.replace("T", " at ")}`;
    case "weekly": {
      const days = validDays(schedule.days);
      const key = days.join();
      if (days.length === 7) return `Every day at ${schedule.time}`;
      if (key === MONDAY_TO_FRIDAY) return `Every weekday at ${schedule.time}`;
      if (key === WEEKEND) return `Every weekend day at ${schedule.time}`;
      const names = days.sort((a, b) => mondayFirst(a) - mondayFirst(b)).map((d) => WEEKDAYS[d]!);
      return `Every ${nameList(names)} at ${schedule.time}`;
    }
  }
}

/** The wording, or "When someone runs it" for none. */
export function scheduleOrManual(schedule: Schedule | null | undefined): string {
  return schedule ? scheduleText(schedule) : MANUAL_TEXT;
}

/** The hint under the schedule: "{wording}, {zone} time.". */
export function scheduleHint(schedule: Schedule, timeZone: string): string {
  return `${scheduleText(schedule)}, ${timeZone} time.`;
}

export interface Preset {
  label: string;
  schedule: Schedule;
}

/** "Common schedules", in the order shown. */
export const PRESETS: readonly Preset[] = [
  {
    label: "Weekdays at 09:00",
    schedule: { kind: "weekly", days: [1, 2, 3, 4, 5], time: "09:00" },
  },
  {
    label: "Every day at 09:00",
    schedule: { kind: "weekly", days: [0, 1, 2, 3, 4, 5, 6], time: "09:00" },
  },
  { label: "Mondays at 09:00", schedule: { kind: "weekly", days: [1], time: "09:00" } },
  { label: "Fridays at 16:00", schedule: { kind: "weekly", days: [5], time: "16:00" } },
  { label: "Every hour", schedule: { kind: "interval", minutes: 60 } },
  { label: "Every 30 minutes", schedule: { kind: "interval", minutes: 30 } },
  { label: "1st of the month", schedule: { kind: "monthly", day: 1, time: "09:00" } },
];

/** Two schedules say the same; intervals are compared by their minutes only. */
export function sameSchedule(a: Schedule, b: Schedule): boolean {
  switch (a.kind) {
    case "interval":
      return b.kind === "interval" && a.minutes === b.minutes;
    case "weekly":
      return (
        b.kind === "weekly" &&
        a.time === b.time &&
        validDays(a.days).join() === validDays(b.days).join()
      );
    case "monthly":
      return b.kind === "monthly" && a.day === b.day && a.time === b.time;
    case "once":
      return b.kind === "once" && a.at === b.at;
  }
}

/** A preset shows pressed when it equals the current schedule. */
export function presetPressed(preset: Preset, current: Schedule): boolean {
  return sameSchedule(preset.schedule, current);
}

/** The "Repeats" choices, in order. */
export const REPEATS: readonly { kind: ScheduleKind; label: string }[] = [
  { kind: "weekly", label: "On days of the week" },
  { kind: "interval", label: "Every few minutes or hours" },
  { kind: "monthly", label: "Once a month" },
  { kind: "once", label: "Once, at a set time" },
];

/** The time of day a schedule carries, if any. */
export function timeOf(schedule: Schedule): string | null {
  if (schedule.kind === "weekly" || schedule.kind === "monthly") return schedule.time;
  if (schedule.kind === "once") return schedule.at.slice(schedule.at.indexOf("T") + 1) || null;
  return null;
}

/** "YYYY-MM-DD" of tomorrow in the zone (this computer's for a zone the platform rejects). */
function tomorrowIn(now: Date, zone: string): string {
  const wall = zoneWallTime(now, zone) ?? zoneWallTime(now);
  const day = wall
    ? new Date(Date.UTC(wall.year, wall.month, wall.day + 1))
    : new Date(now.getTime() + 86_400_000);
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${day.getUTCFullYear()}-${pad(day.getUTCMonth() + 1)}-${pad(day.getUTCDate())}`;
}

/**
 * The schedule "Repeats" starts when switched to `kind`: weekly Monday to Friday and monthly on
 * the 1st at the current time (09:00 when there was none), every 60 minutes, or once tomorrow
 * (in the automation's zone) at 09:00. The same kind keeps the schedule.
 */
export function switchKind(
  current: Schedule,
  kind: ScheduleKind,
  timeZone: string,
  now: Date = new Date(),
): Schedule {
  if (current.kind === kind) return current;
  const time = timeOf(current) ?? DEFAULT_TIME;
  switch (kind) {
    case "weekly":
      return { kind: "weekly", days: [1, 2, 3, 4, 5], time };
    case "interval":
      return { kind: "interval", minutes: 60 };
    case "monthly":
      return { kind: "monthly", day: 1, time };
    case "once":
      return { kind: "once", at: `${tomorrowIn(now, timeZone)}T${DEFAULT_TIME}` };
  }
}

export interface WeekdayToggle {
  day: number;
  /** One letter. */
  letter: string;
  /** The full name, for its label. */
  label: string;
}

const LETTERS = ["S", "M", "T", "W", "T", "F", "S"];

/** The weekday toggles, Monday to Sunday. */
export const WEEKDAY_TOGGLES: readonly WeekdayToggle[] = [1, 2, 3, 4, 5, 6, 0].map((day) => ({
  day,
  letter: LETTERS[day]!,
  label: WEEKDAYS[day]!,
}));

/** The weekly schedule with `day` toggled: days stay sorted and the last one can't go. */
export function toggleDay(
  schedule: Extract<Schedule, { kind: "weekly" }>,
  day: number,
): Extract<Schedule, { kind: "weekly" }> {
  return { ...schedule, days: toggleWeekday(schedule.days, day) };
}

/** Every time the "At" picker offers. */
export function scheduleTimes(): string[] {
  return timeSteps(TIME_STEP_MINUTES);
}

export interface ZoneChoice {
  zone: string;
  label: string;
}

/**
 * The zones offered: this computer's, the automation's, every zone the platform lists and UTC,
 * once each and sorted; underscores read as spaces, and this computer's is marked. Zones the
 * platform rejects are left out.
 */
export function zoneChoices(
  current: string | null | undefined,
  here: string = localZone(),
  known?: readonly string[],
  now: Date = new Date(),
): ZoneChoice[] {
  const mine = here || "UTC";
  // The shared zone list already merges and sorts them; its first entry is "Not set".
  return zoneList(current ?? "", now, mine, known)
    .filter((entry) => entry.zone)
    .map(({ zone }) => ({
      zone,
      label: `${zone.replace(/_/g, " ")}${zone === here ? " · this computer" : ""}`,
    }));
}
