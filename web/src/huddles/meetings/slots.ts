// The time slots beside the scheduling calendar: half-hour steps of the chosen day in the chosen
// zone, grouped into parts of the day, each marked when it overlaps another upcoming meeting.
import { hhmm, minutesOf, wallToInstant } from "../../lib/dates";
import type { Meeting } from "./types";

const MINUTE = 60_000;
const FIRST_SLOT = 7 * 60;
const LAST_SLOT = 21 * 60 + 30;
const SLOT_STEP = 30;
const LAST_MINUTE = 23 * 60 + 59;

export type DayPart = "morning" | "afternoon" | "evening";

export const DAY_PARTS: readonly { part: DayPart; label: string }[] = [
  { part: "morning", label: "Morning" },
  { part: "afternoon", label: "Afternoon" },
  { part: "evening", label: "Evening" },
];

/** The typed-time field under the slots. */
export const OTHER_TIME = { label: "Another time", placeholder: "Type a time", step: 5 } as const;

export const PART_EMPTY = "Nothing left in this part of the day.";
export const DAY_EMPTY = "Nothing left today. Pick another day, or type a time below.";

/** Morning until 12:00 (an early time too), afternoon until 17:00, then evening. */
export function partOf(time: string): DayPart {
  const m = minutesOf(time) ?? 0;
  if (m < 12 * 60) return "morning";
  return m < 17 * 60 ? "afternoon" : "evening";
}

export interface Slot {
  /** "HH:MM" on the chosen day, in the chosen zone. */
  time: string;
  at: Date;
  part: DayPart;
  chosen: boolean;
  /** The chosen slot's end, "HH:MM", never past 23:59. */
  end: string | null;
  /** "Overlaps {title}" when another upcoming meeting lies in it. */
  overlaps: string | null;
}

/** The first of the other meetings that shares time with [start, start + minutes). */
export function firstOverlap(
  start: Date,
  minutes: number,
  others: readonly Meeting[],
  exceptId?: string,
): Meeting | null {
  const from = start.getTime();
  const to = from + minutes * MINUTE;
  let first: Meeting | null = null;
  for (const m of others) {
    if (m.id === exceptId) continue;
    const s = Date.parse(m.startsAt);
    const e = Date.parse(m.endsAt);
    if (s < to && e > from && (!first || s < Date.parse(first.startsAt))) first = m;
  }
  return first;
}

export interface SlotsInput {
  /** The chosen calendar day (its local date). */
  day: Date;
  zone: string;
  /** The chosen time, "HH:MM". */
  chosen: string | null;
  now: Date;
  /** The meeting's length in minutes. */
  length: number;
  /** Other upcoming meetings. */
  others: readonly Meeting[];
  /** The meeting being edited, never its own overlap. */
  editingId?: string;
}

/**
 * 07:00 to 21:30 every half hour, only those still ahead, plus the chosen time when it is ahead
 * and not one of them.
 */
export function timeSlots(input: SlotsInput): Slot[] {
  const { day, zone, chosen, now, length, others, editingId } = input;
  const chosenMinutes = minutesOf(chosen);
  const times: number[] = [];
  for (let m = FIRST_SLOT; m <= LAST_SLOT; m += SLOT_STEP) times.push(m);
  if (chosenMinutes !== null && !times.includes(chosenMinutes)) {
    times.push(chosenMinutes);
    times.sort((a, b) => a - b);
  }
  const slots: Slot[] = [];
  for (const m of times) {
    const time = hhmm(m);
    const at = wallToInstant(day, time, zone);
    if (!at || at.getTime() <= now.getTime()) continue;
    const isChosen = m === chosenMinutes;
    const overlap = firstOverlap(at, length, others, editingId);
    slots.push({
      time,
      at,
      part: partOf(time),
      chosen: isChosen,
      end: isChosen ? hhmm(Math.min(m + length, LAST_MINUTE)) : null,
      overlaps: overlap ? `Overlaps ${overlap.title}` : null,
    });
  }
  return slots;
}

/** The part tabs; a part without slots is disabled. */
export function partTabs(slots: readonly Slot[]) {
  return DAY_PARTS.map(({ part, label }) => ({
    part,
    label,
    disabled: !slots.some((s) => s.part === part),
  }));
}

/** The part that opens: the chosen time's, else the first with slots. */
export function openingPart(chosen: string | null, slots: readonly Slot[]): DayPart {
  if (minutesOf(chosen) !== null) return partOf(chosen!);
  return slots[0]?.part ?? "morning";
}

/** What an empty part says; null when it has slots. */
export function emptyPartText(slots: readonly Slot[], part: DayPart): string | null {
  if (slots.length === 0) return DAY_EMPTY;
  return slots.some((s) => s.part === part) ? null : PART_EMPTY;
}
