// When a meeting can be joined, whether it still lies ahead, and how its time reads.
import { zoneWallTime, type WallTime } from "../../lib/dates";
import type { Huddle } from "../types";
import type { Invitee, Meeting, PassedEntry, WeeklyRepeat } from "./types";

const MINUTE = 60_000;
const DAY = 24 * 60 * MINUTE;
/** A meeting stays joinable this long after its end. */
export const JOIN_GRACE_MS = 60 * MINUTE;
export const PASSED_LIMIT = 100;
export const PASSED_DAYS = 30;

const ms = (iso: string | null | undefined) => (iso ? Date.parse(iso) : NaN);

export const isCancelled = (m: Pick<Meeting, "status">) => m.status === "cancelled";

export function isJoinable(m: Meeting, now: Date, huddleLive: boolean): boolean {
  if (isCancelled(m)) return false;
  if (huddleLive) return true;
  const t = now.getTime();
  return t >= ms(m.opensAt) && t <= ms(m.endsAt) + JOIN_GRACE_MS;
}

/** A huddle of this meeting in the history started within its joinable window. */
export function hasHappened(m: Meeting, history: readonly Huddle[]): boolean {
  const from = ms(m.opensAt);
  const to = ms(m.endsAt) + JOIN_GRACE_MS;
  return history.some((h) => {
    if (h.meetingId !== m.id) return false;
    const at = ms(h.startedAt);
    return at >= from && at <= to;
  });
}

export function isUpcoming(m: Meeting, now: Date, history: readonly Huddle[]): boolean {
  return !isCancelled(m) && !m.huddleId && ms(m.endsAt) > now.getTime() && !hasHappened(m, history);
}

/** Upcoming meetings, soonest first. */
export function upcomingOf(
  meetings: Iterable<Meeting>,
  now: Date,
  history: readonly Huddle[] = [],
): Meeting[] {
  return [...meetings]
    .filter((m) => isUpcoming(m, now, history))
    .sort((a, b) => ms(a.startsAt) - ms(b.startsAt));
}

/** Upcoming meetings that start today (the user's day). */
export function laterTodayCount(upcoming: readonly Meeting[], now: Date): number {
  const end = new Date(now);
  end.setHours(24, 0, 0, 0);
  return upcoming.filter((m) => ms(m.startsAt) < end.getTime()).length;
}

export const passedKey = (m: Meeting) => `${m.id}:${m.startsAt}`;

/**
 * The passed list after one pass: meetings that ended without a huddle go in front, then the list
 * keeps the last 30 days, newest first, at most 100.
 */
export function nextPassed(
  passed: readonly PassedEntry[],
  meetings: Iterable<Meeting>,
  now: Date,
): PassedEntry[] {
  const known = new Set(passed.map((p) => p.key));
  const fresh: PassedEntry[] = [];
  for (const m of meetings) {
    if (isCancelled(m) || m.huddleId || ms(m.endsAt) > now.getTime()) continue;
    const key = passedKey(m);
    if (!known.has(key)) fresh.push({ key, meeting: m });
  }
  const oldest = now.getTime() - PASSED_DAYS * DAY;
  return [...fresh, ...passed]
    .filter((p) => ms(p.meeting.startsAt) >= oldest)
    .sort((a, b) => ms(b.meeting.startsAt) - ms(a.meeting.startsAt))
    .slice(0, PASSED_LIMIT);
}

/** Meetings without a huddle that ended at least an hour ago. */
export function staleMeetings(meetings: Iterable<Meeting>, now: Date): Meeting[] {
  return [...meetings].filter((m) => !m.huddleId && ms(m.endsAt) + JOIN_GRACE_MS <= now.getTime());
}

// Time phrases.

const SHORT_DAYS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"];
const PLURAL_DAYS = [
  "Sundays",
  "Mondays",
  "Tuesdays",
  "Wednesdays",
  "Thursdays",
  "Fridays",
  "Saturdays",
];
const SHORT_MONTHS = [
  "Jan",
  "Feb",
  "Mar",
  "Apr",
  "May",
  "Jun",
  "Jul",
  "Aug",
  "Sep",
  "Oct",
  "Nov",
  "Dec",
];

/** The wall clock in a zone (the user's when none is given, or when the platform rejects it). */
export function wallTime(at: Date, timeZone?: string): WallTime {
  return zoneWallTime(at, timeZone) ?? zoneWallTime(at)!;
}

const dayNumber = (w: WallTime) => Date.UTC(w.year, w.month, w.day) / DAY;
const clock = (w: WallTime) => `${w.hour}:${String(w.minute).padStart(2, "0")}`;

/** "Today", "Tomorrow", or "Wed 16 Dec". */
export function dayPhrase(at: Date, now: Date, timeZone?: string): string {
  const w = wallTime(at, timeZone);
  const diff = dayNumber(w) - dayNumber(wallTime(now, timeZone));
  if (diff === 0) return "Today";
  if (diff === 1) return "Tomorrow";
  return `${SHORT_DAYS[w.weekday]} ${w.day} ${SHORT_MONTHS[w.month]}`;
}

/** The month and day on a calendar tile: "Dec" and 16. */
export function tileDate(at: Date, timeZone?: string): { month: string; day: number } {
  const w = wallTime(at, timeZone);
  return { month: SHORT_MONTHS[w.month]!, day: w.day };
}

/** "9:30" in the zone. */
export function timePhrase(at: Date, timeZone?: string): string {
  return clock(wallTime(at, timeZone));
}

/** "Today, 9:30–10:00". */
export function meetingTime(
  m: Pick<Meeting, "startsAt" | "endsAt">,
  now: Date,
  timeZone?: string,
): string {
  const start = new Date(m.startsAt);
  return `${dayPhrase(start, now, timeZone)}, ${timePhrase(start, timeZone)}–${timePhrase(new Date(m.endsAt), timeZone)}`;
}

/** "15:30 in New York" when the meeting's own zone shows another time or day; else null. */
export function otherZonePhrase(
  m: Pick<Meeting, "startsAt" | "timeZone">,
  userZone?: string,
): string | null {
  if (!m.timeZone) return null;
  const start = new Date(m.startsAt);
  const theirs = wallTime(start, m.timeZone);
  const ours = wallTime(start, userZone);
  if (clock(theirs) === clock(ours) && dayNumber(theirs) === dayNumber(ours)) return null;
  const city = (m.timeZone.split("/").pop() ?? m.timeZone).replace(/_/g, " ");
  return `${clock(theirs)} in ${city}`;
}

/** "Every day", "Every weekday" or "Weekly on Mondays and Fridays"; null when it doesn't repeat. */
export function repetitionPhrase(repeat: WeeklyRepeat | null | undefined): string | null {
  if (!repeat) return null;
  const days = [...new Set(repeat.days)].filter((d) => d >= 0 && d <= 6).sort((a, b) => a - b);
  if (days.length === 0) return null;
  if (days.length === 7) return "Every day";
  if (days.join() === "1,2,3,4,5") return "Every weekday";
  // Monday first, Sunday last, as a week reads.
  const names = [...days.filter((d) => d !== 0), ...days.filter((d) => d === 0)].map(
    (d) => PLURAL_DAYS[d]!,
  );
  const list =
    names.length === 1 ? names[0] : `${names.slice(0, -1).join(", ")} and ${names.at(-1)}`;
  return `Weekly on ${list}`;
}

const plural = (n: number, word: string) => `${n} ${word}${n === 1 ? "" : "s"}`;

/** "in 5 minutes", "in 2 hours", "in 3 days", "now" or "started 4 minutes ago". */
export function untilPhrase(startsAt: string, now: Date): string {
  const minutes = Math.floor((ms(startsAt) - now.getTime()) / MINUTE);
  if (minutes < 0) return `started ${plural(-minutes, "minute")} ago`;
  if (minutes === 0) return "now";
  if (minutes < 60) return `in ${plural(minutes, "minute")}`;
  if (minutes < 2880) return `in ${plural(Math.round(minutes / 60), "hour")}`;
  return `in ${Math.round(minutes / 1440)} days`;
}

/** "45 min", "1 hour", "2 hours" or "1 h 30 min". */
export function lengthPhrase(minutes: number): string {
  if (minutes < 60) return `${minutes} min`;
  const h = Math.floor(minutes / 60);
  const rest = minutes % 60;
  return rest === 0 ? plural(h, "hour") : `${h} h ${rest} min`;
}

/** "2 going · 1 can't · 3 haven't answered", or "Nobody invited by name". */
export function answersPhrase(invitees: readonly Invitee[]): string {
  if (invitees.length === 0) return "Nobody invited by name";
  const count = (r: Invitee["response"]) => invitees.filter((i) => i.response === r).length;
  const none = count("none");
  return [
    [count("yes"), "going"],
    [count("maybe"), "maybe"],
    [count("no"), "can't"],
    [none, none > 1 ? "haven't answered" : "hasn't answered"],
  ]
    .filter(([n]) => n !== 0)
    .map(([n, word]) => `${n} ${word}`)
    .join(" · ");
}

/** Time, other-zone time and repetition, joined. */
export function cardLine(m: Meeting, now: Date, userZone?: string): string {
  return [meetingTime(m, now, userZone), otherZonePhrase(m, userZone), repetitionPhrase(m.repeat)]
    .filter(Boolean)
    .join(" · ");
}

/** The list with a meeting put in: a cancelled or finished one leaves; a lacking answer keeps the old one. */
export function upsertMeeting(
  meetings: ReadonlyMap<string, Meeting>,
  meeting: Meeting,
): Map<string, Meeting> {
  const next = new Map(meetings);
  if (isCancelled(meeting) || meeting.state === "over") {
    next.delete(meeting.id);
    return next;
  }
  const old = meetings.get(meeting.id);
  next.set(meeting.id, {
    ...meeting,
    myResponse: meeting.myResponse ?? old?.myResponse,
    canManage: meeting.canManage ?? old?.canManage,
  });
  return next;
}

/** Whether the viewer may edit and cancel it (the host may when the server doesn't say). */
export const canManage = (m: Meeting, viewerId: string) => m.canManage ?? m.hostId === viewerId;
