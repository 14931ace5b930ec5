// The Huddles page's rules: its subtitle, the history with passed meetings merged in, the day
// groups, and the answers of a meeting.
import { dayDiff, dayHeading, dayKey, toDate } from "../../lib/dates";
import { hasHappened } from "../meetings/rules";
import type { Meeting, PassedEntry, Rsvp } from "../meetings/types";
import type { Huddle } from "../types";

const WEEK_MS = 7 * 24 * 3_600_000;
const ms = (iso: string | null | undefined) => (iso ? Date.parse(iso) : NaN);

/** "45 s", "12 min", "1 h 5 min" or "2 h". */
export function huddleLength(seconds: number): string {
  const s = Math.max(0, Math.round(seconds));
  if (s < 60) return `${s} s`;
  const minutes = Math.floor(s / 60);
  if (minutes < 60) return `${minutes} min`;
  const h = Math.floor(minutes / 60);
  const m = minutes % 60;
  return m ? `${h} h ${m} min` : `${h} h`;
}

export function durationSeconds(h: Pick<Huddle, "startedAt" | "endedAt">): number {
  const start = ms(h.startedAt);
  const end = ms(h.endedAt);
  return Number.isFinite(start) && Number.isFinite(end) ? Math.max(0, (end - start) / 1000) : 0;
}

const wasIn = (h: Huddle, viewerId: string) =>
  (h.people ?? h.participants.map((p) => p.memberId)).includes(viewerId);

/** "2 live now · 3 coming up · 4 this week, 1 h 10 min together". */
export function pageSubtitle(input: {
  live: number;
  comingUp: number;
  history: readonly Huddle[];
  viewerId: string;
  now: Date;
}): string {
  const since = input.now.getTime() - WEEK_MS;
  const week = input.history.filter((h) => wasIn(h, input.viewerId) && ms(h.startedAt) >= since);
  const total = week.reduce((sum, h) => sum + durationSeconds(h), 0);
  const parts: string[] = [];
  if (input.live > 0) parts.push(`${input.live} live now`);
  parts.push(`${input.comingUp} coming up`);
  parts.push(`${week.length} this week${total >= 60 ? `, ${huddleLength(total)} together` : ""}`);
  return parts.join(" · ");
}

export type HistoryFilter = "all" | "scheduled" | "missed";

export const isMissed = (h: Huddle, viewerId: string) =>
  !!h.missed?.includes(viewerId) && !(h.people ?? []).includes(viewerId);

export type HistoryItem =
  | { kind: "huddle"; at: number; huddle: Huddle }
  | { kind: "passed"; at: number; entry: PassedEntry };

export interface HistoryInput {
  huddles: readonly Huddle[];
  passed: readonly PassedEntry[];
  filter: HistoryFilter;
  viewerId: string;
  /** Older pages exist. */
  more: boolean;
  /** Whether a meeting's huddle is live now. */
  liveMeeting: (meetingId: string) => boolean;
}

/** The history's rows, newest first, with the passed meetings that belong among them. */
export function historyItems(input: HistoryInput): HistoryItem[] {
  const { huddles, filter, viewerId } = input;
  const items: HistoryItem[] = huddles
    .filter((h) =>
      filter === "missed" ? isMissed(h, viewerId) : filter === "scheduled" ? !!h.meetingId : true,
    )
    .map((huddle) => ({ kind: "huddle", at: ms(huddle.startedAt), huddle }));
  if (filter !== "missed") {
    const oldest = huddles.length ? Math.min(...huddles.map((h) => ms(h.startedAt))) : -Infinity;
    for (const entry of input.passed) {
      const at = ms(entry.meeting.startsAt);
      if (hasHappened(entry.meeting, huddles)) continue;
      if (input.liveMeeting(entry.meeting.id)) continue;
      if (input.more && at < oldest) continue;
      items.push({ kind: "passed", at, entry });
    }
  }
  return items.sort((a, b) => b.at - a.at);
}

/** "Today", "Yesterday", "Tomorrow" or the long date. */
export function dayLabel(at: Date, now: Date): string {
  return dayDiff(at, now) === -1 ? "Tomorrow" : dayHeading(at, now);
}

export interface DayGroup<T> {
  key: string;
  label: string;
  items: T[];
}

/** Items in order, under a heading for each day. */
export function byDay<T>(items: readonly T[], at: (item: T) => Date, now: Date): DayGroup<T>[] {
  const groups: DayGroup<T>[] = [];
  for (const item of items) {
    const when = at(item);
    const key = dayKey(when);
    const last = groups.at(-1);
    if (last?.key === key) last.items.push(item);
    else groups.push({ key, label: dayLabel(when, now), items: [item] });
  }
  return groups;
}

// A meeting's answers, as the Coming up row lists them.

export type AnswerGroupName = "Going" | "Maybe" | "Can't make it" | "No answer yet";

export interface Answerer {
  /** Member id, or null for someone invited by e-mail. */
  memberId: string | null;
  email: string | null;
  response: Rsvp;
  host: boolean;
}

const GROUP_OF: Record<Rsvp, AnswerGroupName> = {
  yes: "Going",
  maybe: "Maybe",
  no: "Can't make it",
  none: "No answer yet",
};

/** The host first, as going, then everyone invited, in their answer's group. */
export function answerGroups(
  m: Pick<Meeting, "hostId" | "invitees">,
): { name: AnswerGroupName; people: Answerer[] }[] {
  const people: Answerer[] = [
    { memberId: m.hostId, email: null, response: "yes", host: true },
    ...m.invitees
      .filter((i) => i.memberId !== m.hostId)
      .map((i) => ({
        memberId: i.memberId ?? null,
        email: i.email ?? null,
        response: i.response,
        host: false,
      })),
  ];
  return (["yes", "maybe", "no", "none"] as const)
    .map((r) => ({ name: GROUP_OF[r], people: people.filter((p) => p.response === r) }))
    .filter((g) => g.people.length > 0);
}

/** "3 going · 1 maybe · 2 no answer", counting the host as going. */
export function answersSummary(groups: ReturnType<typeof answerGroups>): string {
  const words: Record<AnswerGroupName, string> = {
    Going: "going",
    Maybe: "maybe",
    "Can't make it": "can't",
    "No answer yet": "no answer",
  };
  return groups.map((g) => `${g.people.length} ${words[g.name]}`).join(" · ");
}

/** A group lists at most 12: past that, 11 and "+{n} more". */
export const GROUP_SHOWN = 12;
export function shownOf<T>(people: readonly T[], all: boolean): { shown: T[]; more: number } {
  if (all || people.length <= GROUP_SHOWN) return { shown: [...people], more: 0 };
  return { shown: people.slice(0, GROUP_SHOWN - 1), more: people.length - (GROUP_SHOWN - 1) };
}

export const startDate = (iso: string) => toDate(iso) ?? new Date(NaN);
