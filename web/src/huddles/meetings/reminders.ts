// What a meeting reminder does to the shown reminders, what it says, and the ring that goes
// with "start" reminders.
import { timePhrase } from "./rules";
import type { Meeting, ReminderEntry } from "./types";

/** A reminder entry goes away by itself after this long. */
export const REMINDER_TTL_MS = 10 * 60_000;
export const RING_EVERY_MS = 3_200;
export const RING_FOR_MS = 32_000;

export interface ReminderEvent {
  meeting: Meeting;
  kind: "before" | "start";
  occurrenceAt: string;
}

export const reminderKey = (e: ReminderEvent) => `${e.meeting.id}:${e.occurrenceAt}:${e.kind}`;

export interface ReminderOutcome {
  entries: ReminderEntry[];
  /** The notification to show, titled with the meeting's title; null for none. */
  notify: { title: string; body: string } | null;
}

/**
 * A reminder replaces the meeting's other entries; a "start" one adds no entry when the meeting
 * already has a huddle or the user is being rung for it, but still notifies. Nothing happens for
 * the user already in its huddle.
 */
export function applyReminder(
  entries: readonly ReminderEntry[],
  event: ReminderEvent,
  user: { inItsHuddle: boolean; rungForIt: boolean },
  timeZone?: string,
): ReminderOutcome {
  if (user.inItsHuddle) return { entries: [...entries], notify: null };
  const { meeting, kind } = event;
  const body =
    kind === "start"
      ? "Starting now"
      : `Starts at ${timePhrase(new Date(meeting.startsAt), timeZone)}`;
  const notify = { title: meeting.title, body };
  if (kind === "start" && (meeting.huddleId || user.rungForIt)) {
    return { entries: [...entries], notify };
  }
  const entry: ReminderEntry = { key: reminderKey(event), ...event };
  return { entries: [...dropReminders(entries, meeting.id), entry], notify };
}

export const dropReminders = (entries: readonly ReminderEntry[], meetingId: string) =>
  entries.filter((e) => e.meeting.id !== meetingId);

/** The set of "start" reminders shown, as one comparable text; "" for none. */
export const startSet = (entries: readonly ReminderEntry[]) =>
  entries
    .filter((e) => e.kind === "start")
    .map((e) => e.key)
    .sort()
    .join("\n");

/** The ring starts again whenever the set of "start" reminders changes to a non-empty one. */
export const ringsAgain = (before: string, after: string, paused: boolean) =>
  !paused && after !== "" && after !== before;

/**
 * Plays at once and every 3.2 s until 32 s have passed; the answer stops it early.
 */
export function startRing(play: () => void): () => void {
  let played = 0;
  const tick = () => {
    play();
    played += 1;
    if (played * RING_EVERY_MS >= RING_FOR_MS) stop();
  };
  const timer = setInterval(tick, RING_EVERY_MS);
  function stop() {
    clearInterval(timer);
  }
  tick();
  return stop;
}
