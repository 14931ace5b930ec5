// How stand-in times read: time phrases, ranges and the rows of the times list.
import { awayRange, toDate, type DateInput } from "../../lib/dates";
import type { StandInPeriod } from "./client";
import { planSummary } from "./plan";

/** "Today, 9:00 AM – 5:00 PM", or both sides in full across days. */
export function timeRange(start: DateInput, end: DateInput, now: Date = new Date()): string {
  return awayRange(start, end, now);
}

export interface TimeRow {
  range: string;
  /** It stands in now. */
  now: boolean;
  endedEarly: boolean;
  /** The plan summary and how often it replied. */
  detail: string;
  /** Its own instructions between curly quotes, or "". */
  instructions: string;
}

const time = (v: string | null) => toDate(v)?.getTime() ?? 0;

export function timeRow(period: StandInPeriod, now: Date = new Date()): TimeRow {
  const end = period.endedAt ?? period.endsAt;
  const replied =
    period.replies > 0
      ? ` · replied ${period.replies} ${period.replies === 1 ? "time" : "times"}`
      : "";
  const instructions = period.instructions.trim();
  return {
    range: timeRange(period.startsAt, end, now),
    now: period.active,
    endedEarly: !!toDate(period.endedAt) && time(period.endedAt) < time(period.endsAt),
    detail: `${planSummary(period)}${replied}`,
    instructions: instructions ? `\u201c${instructions}\u201d` : "",
  };
}

/** "Now and coming up" (not ended, end still ahead, soonest first) and "Past" (latest first). */
export function splitTimes(
  periods: readonly StandInPeriod[],
  now: Date = new Date(),
): { current: StandInPeriod[]; past: StandInPeriod[] } {
  const current: StandInPeriod[] = [];
  const past: StandInPeriod[] = [];
  for (const p of periods) {
    if (p.active || (!p.endedAt && time(p.endsAt) > now.getTime())) current.push(p);
    else past.push(p);
  }
  current.sort((a, b) => time(a.startsAt) - time(b.startsAt));
  past.sort((a, b) => time(b.startsAt) - time(a.startsAt));
  return { current, past };
}
