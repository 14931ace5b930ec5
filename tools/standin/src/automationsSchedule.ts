// Automation schedules: reading them from a request, their wording, when they next run and
// where a budget's period starts. Every schedule is read in the automation's time zone.
import { HttpError } from "./http.ts";
import { addDays, dayStart, isRec, localDay } from "./named.ts";

export type Schedule =
  | { kind: "weekly"; days: number[]; time: string }
  | { kind: "interval"; minutes: number }
  | { kind: "monthly"; day: number; time: string }
  | { kind: "once"; at: string };

export type Period = "day" | "week" | "month";

export const INTERVALS = [10, 15, 20, 30, 45, 60, 90, 120, 180, 240, 360, 480, 720, 1440];
const TIME = /^([01]\d|2[0-3]):([0-5]\d)$/;
const LOCAL = /^(\d{4}-\d{2}-\d{2})T(([01]\d|2[0-3]):[0-5]\d)$/;
const DAY_NAMES = ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"];

function time(value: unknown): string {
  if (typeof value !== "string" || !TIME.test(value)) {
    throw new HttpError(400, "A time is hours and minutes, like 09:00.");
  }
  return value;
}

/** A schedule as a request gives it; null for "when someone runs it". 400 when malformed. */
export function readSchedule(value: unknown): Schedule | null {
  if (value === null || value === undefined) return null;
  if (!isRec(value)) throw new HttpError(400, "A schedule is an object with a kind.");
  switch (value.kind) {
    case "weekly": {
      const days = value.days;
      if (
        !Array.isArray(days) ||
        !days.length ||
        !days.every((d) => Number.isInteger(d) && d >= 0 && d <= 6)
      ) {
        throw new HttpError(400, "Pick at least one day of the week.");
      }
      return {
        kind: "weekly",
        days: [...new Set(days as number[])].sort((a, b) => a - b),
        time: time(value.time),
      };
    }
    case "interval":
      if (!INTERVALS.includes(value.minutes as number)) {
        throw new HttpError(400, `Every how many minutes: one of ${INTERVALS.join(", ")}.`);
      }
      return { kind: "interval", minutes: value.minutes as number };
    case "monthly": {
      const day = value.day;
      if (!Number.isInteger(day) || (day as number) < 1 || (day as number) > 31) {
        throw new HttpError(400, "A day of the month is 1 to 31.");
      }
      return { kind: "monthly", day: day as number, time: time(value.time) };
    }
    case "once": {
      const at = value.at;
      const match = typeof at === "string" ? LOCAL.exec(at) : null;
      if (!match || localDateOf(match[1]!) === null) {
        throw new HttpError(400, "A time to run once is a date and a time, like 2026-03-01T09:00.");
      }
      return { kind: "once", at: at as string };
    }
    default:
      throw new HttpError(400, "A schedule's kind is weekly, interval, monthly or once.");
  }
}

/** The day itself when it exists in the calendar ("2026-02-30" doesn't). */
function localDateOf(day: string): string | null {
  const parsed = new Date(`${day}T00:00:00Z`);
  return !Number.isNaN(parsed.getTime()) && parsed.toISOString().slice(0, 10) === day ? day : null;
}

function ordinal(n: number): string {
  if (n % 100 >= 11 && n % 100 <= 13) return `${n}th`;
  return `${n}${["th", "st", "nd", "rd"][n % 10] ?? "th"}`;
}

/** "a, b and c". */
function joined(words: string[]): string {
  return words.length < 2
    ? (words[0] ?? "")
    : `${words.slice(0, -1).join(", ")} and ${words.at(-1)}`;
}

/** How people read a schedule: "Every weekday at 09:00", "Every 2 hours". */
export function scheduleLabel(s: Schedule): string {
  switch (s.kind) {
    case "interval": {
      const { minutes } = s;
      if (minutes % 1440 === 0)
        return minutes === 1440 ? "Every day" : `Every ${minutes / 1440} days`;
      if (minutes % 60 === 0) return minutes === 60 ? "Every hour" : `Every ${minutes / 60} hours`;
      return `Every ${minutes} minutes`;
    }
    case "monthly":
      return `On the ${ordinal(s.day)} of each month${s.day >= 29 ? " (or its last day)" : ""} at ${s.time}`;
    case "once":
      return `Once, on ${s.at.replace("T", " at ")}`;
    case "weekly": {
      const key = s.days.join(",");
      if (key === "0,1,2,3,4,5,6") return `Every day at ${s.time}`;
      if (key === "1,2,3,4,5") return `Every weekday at ${s.time}`;
      if (key === "0,6") return `Every weekend day at ${s.time}`;
      // Monday first, Sunday last.
      const ordered = [...s.days].sort((a, b) => ((a + 6) % 7) - ((b + 6) % 7));
      return `Every ${joined(ordered.map((d) => DAY_NAMES[d]!))} at ${s.time}`;
    }
  }
}

/** The wall clock's minutes past midnight at an instant, where the zone is. */
function wallMinutes(instant: number, tz: string): number {
  const hhmm = new Date(instant).toLocaleTimeString("en-GB", {
    timeZone: tz,
    hourCycle: "h23",
    hour: "2-digit",
    minute: "2-digit",
  });
  return minutesOf(hhmm);
}

/**
 * The instant a local day's clock shows `minutes` past midnight. A clock change earlier that day
 * is allowed for; a time the clock skips runs as far past the change as it was asked for.
 */
function wallInstant(day: string, minutes: number, tz: string): number {
  const first = dayStart(day, tz) + minutes * 60_000;
  const shows = (at: number) => {
    const d = localDay(at, tz);
    return (d === day ? 0 : d > day ? 1440 : -1440) + wallMinutes(at, tz);
  };
  const fixed = first + (minutes - shows(first)) * 60_000;
  return shows(fixed) === minutes ? fixed : first;
}

function minutesOf(hhmm: string): number {
  const [h, m] = hhmm.split(":").map(Number) as [number, number];
  return h * 60 + m;
}

function daysInMonth(year: number, month: number): number {
  return new Date(Date.UTC(year, month, 0)).getUTCDate();
}

/** The next `count` times it runs after `from` (ms), soonest first. */
export function nextRuns(s: Schedule, tz: string, from: number, count: number): number[] {
  const found: number[] = [];
  const keep = (at: number) => {
    if (at > from && found.length < count && !found.includes(at)) found.push(at);
  };
  const today = localDay(from, tz);
  switch (s.kind) {
    case "once": {
      const [day, hhmm] = s.at.split("T") as [string, string];
      keep(wallInstant(day, minutesOf(hhmm), tz));
      break;
    }
    case "interval":
      // Every interval offered divides a day: runs fall on its multiples from local midnight.
      for (let d = 0; found.length < count && d < 2 + Math.ceil((count * s.minutes) / 1440); d++) {
        const day = addDays(today, d);
        for (let m = 0; m < 1440; m += s.minutes) keep(wallInstant(day, m, tz));
      }
      break;
    case "weekly":
      for (let d = 0; found.length < count && d < 7 * (count + 1); d++) {
        const day = addDays(today, d);
        if (s.days.includes(new Date(`${day}T00:00:00Z`).getUTCDay())) {
          keep(wallInstant(day, minutesOf(s.time), tz));
        }
      }
      break;
    case "monthly": {
      const [y, m] = today.split("-").map(Number) as [number, number];
      for (let i = 0; found.length < count && i < count + 2; i++) {
        const year = y + Math.floor((m - 1 + i) / 12);
        const month = ((m - 1 + i) % 12) + 1;
        // A day past the month's end runs on its last day.
        const dd = Math.min(s.day, daysInMonth(year, month));
        const day = `${year}-${String(month).padStart(2, "0")}-${String(dd).padStart(2, "0")}`;
        keep(wallInstant(day, minutesOf(s.time), tz));
      }
      break;
    }
  }
  return found;
}

/** When the budget period holding `now` began, where the zone is (weeks start on Monday). */
export function periodStart(period: Period, tz: string, now: number): number {
  const today = localDay(now, tz);
  if (period === "day") return dayStart(today, tz);
  if (period === "month") return dayStart(`${today.slice(0, 8)}01`, tz);
  const weekday = new Date(`${today}T00:00:00Z`).getUTCDay();
  return dayStart(addDays(today, -((weekday + 6) % 7)), tz);
}

export const PERIOD_WORDS: Record<Period, string> = {
  day: "today",
  week: "this week",
  month: "this month",
};
