// The schedules of /every: reading "mon, wed, fri at 8:30", the first run of one, and how a
// repetition reads back.
import { addDays, addMonths, startOfDay, WEEKDAYS } from "../../../lib/dates";
import type { Recurrence } from "../../../work/todos/client";
import { timeOfDay, WEEKDAY_NUMBERS, words, type ClockTime } from "../../index";

export interface Schedule {
  recurrence: Recurrence;
  time: ClockTime;
}

const IGNORED = new Set(["and", "every", "on", "each"]);
const DAILY = new Set(["day", "daily", "days"]);
const WORKDAYS = new Set(["weekday", "weekdays", "workday", "workdays"]);
const WEEKLY = new Set(["week", "weekly"]);
const MONTHLY = new Set(["month", "monthly"]);
const MONDAY_TO_FRIDAY = [1, 2, 3, 4, 5];

/** The schedule's words without the fillers "and", "every", "on" and "each". */
function scheduleWords(text: string): string[] {
  return words(text).filter((w) => !IGNORED.has(w));
}

/** A weekday name, also in the plural ("mondays"). */
function dayNumber(word: string): number | undefined {
  return (
    WEEKDAY_NUMBERS[word] ?? (word.endsWith("s") ? WEEKDAY_NUMBERS[word.slice(0, -1)] : undefined)
  );
}

/** The time and the words left; null when "at" names no time. */
function takeTime(words: string[]): { time: ClockTime; rest: string[] } | null {
  const at = words.indexOf("at");
  if (at >= 0) {
    const time = timeOfDay(words[at + 1] ?? "", true);
    return time && { time, rest: [...words.slice(0, at), ...words.slice(at + 2)] };
  }
  for (const [i, word] of words.entries()) {
    const time = timeOfDay(word, false);
    if (time) return { time, rest: [...words.slice(0, i), ...words.slice(i + 1)] };
  }
  return { time: { hour: 9, minute: 0 }, rest: words };
}

/** "weekdays at 8:30", "monday 9am", "month"…, or null when it doesn't read as a schedule. */
export function readSchedule(text: string, now: Date): Schedule | null {
  const found = takeTime(scheduleWords(text));
  if (!found) return null;
  const { time, rest } = found;
  if (rest.length === 0) return null;
  const [only] = rest;
  if (rest.length === 1 && only !== undefined) {
    if (DAILY.has(only)) return { recurrence: { freq: "daily" }, time };
    if (MONTHLY.has(only)) return { recurrence: { freq: "monthly" }, time };
    if (WORKDAYS.has(only)) {
      return { recurrence: { freq: "weekly", weekdays: [...MONDAY_TO_FRIDAY] }, time };
    }
    if (WEEKLY.has(only)) return { recurrence: { freq: "weekly", weekdays: [now.getDay()] }, time };
  }
  const days = rest.map(dayNumber);
  if (days.some((d) => d === undefined)) return null;
  const weekdays = [...new Set(days as number[])].sort((a, b) => a - b);
  return { recurrence: { freq: "weekly", weekdays }, time };
}

const atClock = (day: Date, time: ClockTime) =>
  new Date(day.getFullYear(), day.getMonth(), day.getDate(), time.hour, time.minute);

/**
 * When a schedule first comes round after `now`. Days are stepped on the calendar, so a
 * daylight-saving night never moves the time; a month on from the 31st is the last day of a
 * shorter month.
 */
export function firstRun(schedule: Schedule, now: Date): Date {
  const { recurrence, time } = schedule;
  const today = atClock(startOfDay(now), time);
  if (recurrence.freq === "monthly") return today > now ? today : addMonths(today, 1);
  for (let n = 0; n <= 7; n++) {
    const at = n === 0 ? today : atClock(addDays(startOfDay(now), n), time);
    const fits = recurrence.freq === "daily" || (recurrence.weekdays ?? []).includes(at.getDay());
    if (fits && at > now) return at;
  }
  // Weekly with no days: nothing fits; a week on keeps the job from being lost.
  return atClock(addDays(startOfDay(now), 7), time);
}

/** "every day", "every weekday", "every Monday, Wednesday, Friday", "every month". */
export function recurrencePhrase(recurrence: Recurrence): string {
  if (recurrence.freq === "daily") return "every day";
  if (recurrence.freq === "monthly") return "every month";
  const days = [...new Set(recurrence.weekdays ?? [])].sort((a, b) => a - b);
  if (days.join() === MONDAY_TO_FRIDAY.join()) return "every weekday";
  return `every ${days.map((d) => WEEKDAYS[d] ?? "").join(", ")}`;
}
