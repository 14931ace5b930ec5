// The scheduling dialog's draft: what it starts from, what the calendar and the choices make of
// it, and what is sent. Days are local-midnight dates standing for a calendar date in the zone.
import {
  addDays,
  addMonths,
  dayKey,
  hhmm,
  inRange,
  nameList,
  supportedZones,
  wallToInstant,
  zoneWallTime,
} from "../../../lib/dates";
import type { MeetingsApi } from "../client";
import {
  nextQuarterHour,
  repeatKindOf,
  repeatOf,
  repeatUntilFor,
  titleToSend,
  type RepeatKind,
} from "../schedule";
import type { Meeting, MeetingFields, WeeklyRepeat } from "../types";

export interface Draft {
  title: string;
  zone: string;
  day: Date;
  /** "HH:MM" on the day, in the zone. */
  time: string;
  length: number;
  repeat: RepeatKind;
  /** The days picked for a custom repetition. */
  picked: number[];
  /** Weeks it repeats (0 until stopped); null keeps the edited meeting's own end. */
  ends: number | null;
  remind: number | null;
  access: "invited" | "link";
  chosen: string[];
  note: string;
}

/** The calendar day and "HH:MM" an instant reads as in the zone. */
export function wallOf(at: Date, zone: string): { day: Date; time: string } | null {
  const w = zoneWallTime(at, zone);
  return w ? { day: new Date(w.year, w.month, w.day), time: hhmm(w.hour * 60 + w.minute) } : null;
}

/** Today's date in the zone. */
export function zoneToday(now: Date, zone: string): Date {
  return wallOf(now, zone)?.day ?? new Date(now.getFullYear(), now.getMonth(), now.getDate());
}

export interface StartContext {
  now: Date;
  userZone: string;
  viewerId: string;
  /** The room a new meeting is scheduled from. */
  roomName?: string | null;
}

/** The values the dialog opens with: the meeting's own, or a new one's defaults. */
export function startDraft(original: Meeting | null, ctx: StartContext): Draft {
  if (original) {
    const zone = original.timeZone || ctx.userZone;
    const first = new Date(original.firstStartsAt ?? original.startsAt);
    const wall = wallOf(first, zone) ?? wallOf(first, ctx.userZone)!;
    const weekday = zoneWallTime(first, zone)?.weekday ?? wall.day.getDay();
    const kind = repeatKindOf(original.repeat, weekday);
    return {
      title: original.title,
      zone,
      day: wall.day,
      time: wall.time,
      length: original.durationMinutes,
      repeat: kind,
      picked: kind === "custom" ? [...(original.repeat?.days ?? [])] : [],
      ends: original.repeatUntil ? null : 0,
      remind: original.remindMinutes ?? null,
      access: original.access ?? "invited",
      chosen: original.invitees
        .map((i) => i.memberId)
        .filter((id): id is string => !!id && id !== ctx.viewerId),
      note: original.description ?? "",
    };
  }
  const wall = wallOf(nextQuarterHour(ctx.now, 30), ctx.userZone)!;
  return {
    title: ctx.roomName ? `Huddle in #${ctx.roomName}` : "",
    zone: ctx.userZone,
    day: wall.day,
    time: wall.time,
    length: 30,
    repeat: "once",
    picked: [],
    ends: 0,
    remind: 10,
    access: "invited",
    chosen: [],
    note: "",
  };
}

/** The start instant of the draft; null for a zone the platform rejects. */
export const startOf = (d: Pick<Draft, "day" | "time" | "zone">) =>
  wallToInstant(d.day, d.time, d.zone);

/**
 * The start to send: an edit whose day, time and zone are as they were keeps its own instant, to
 * the second, so it doesn't read as moved.
 */
export function startFor(d: Draft, original: Meeting | null): Date | null {
  if (original && d.zone === original.timeZone) {
    const first = new Date(original.firstStartsAt ?? original.startsAt);
    const wall = wallOf(first, d.zone);
    if (wall && dayKey(wall.day) === dayKey(d.day) && wall.time === d.time) return first;
  }
  return startOf(d);
}

/** The start's weekday in the zone (0 = Sunday). */
export function startWeekday(d: Pick<Draft, "day" | "time" | "zone">): number {
  const start = startOf(d);
  return (start && zoneWallTime(start, d.zone)?.weekday) ?? d.day.getDay();
}

export function repeatOfDraft(d: Draft): WeeklyRepeat | null {
  return repeatOf(d.repeat, startWeekday(d), d.picked);
}

/** The days the calendar offers: today in the zone to the end of the twelfth month ahead. */
export function calendarBounds(today: Date): { min: Date; max: Date } {
  const last = addMonths(new Date(today.getFullYear(), today.getMonth(), 1), 13);
  return { min: today, max: addDays(last, -1) };
}

export function clampDay(day: Date, min: Date, max: Date): Date {
  if (!inRange(day, min)) return min;
  if (!inRange(day, null, max)) return max;
  return day;
}

const ARROWS: Record<string, number> = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -7, ArrowDown: 7 };

/** The day an arrow key moves the chosen day to, kept within the calendar; null for other keys. */
export function dayByKey(day: Date, key: string, min: Date, max: Date): Date | null {
  const by = ARROWS[key];
  return by === undefined ? null : clampDay(addDays(day, by), min, max);
}

/** "Today", "Tomorrow" and "Next Monday", the last left out when it is tomorrow. */
export function quickPicks(today: Date): { label: string; day: Date }[] {
  const tomorrow = addDays(today, 1);
  const monday = addDays(today, (8 - today.getDay()) % 7 || 7);
  const picks = [
    { label: "Today", day: today },
    { label: "Tomorrow", day: tomorrow },
  ];
  if (dayKey(monday) !== dayKey(tomorrow)) picks.push({ label: "Next Monday", day: monday });
  return picks;
}

/**
 * The day and time after picking a day: picking today when the chosen time has passed moves the
 * time to the next quarter hour at least 15 minutes from now.
 */
export function pickDay(d: Draft, day: Date, now: Date): Pick<Draft, "day" | "time"> {
  const today = zoneToday(now, d.zone);
  const start = wallToInstant(day, d.time, d.zone);
  if (dayKey(day) === dayKey(today) && (!start || start.getTime() <= now.getTime())) {
    const next = wallOf(nextQuarterHour(now, 15), d.zone);
    if (next) return next;
  }
  return { day, time: d.time };
}

/** The same wall time in another zone; a day already gone there moves to its today. */
export function changeZone(
  d: Draft,
  zone: string,
  now: Date,
): Pick<Draft, "zone" | "day" | "time"> {
  const moved = { ...d, zone };
  const today = zoneToday(now, zone);
  return { zone, ...(d.day < today ? pickDay(moved, today, now) : { day: d.day, time: d.time }) };
}

/** Local day keys of the days in the zone on which another upcoming meeting starts. */
export function meetingDays(others: readonly Meeting[], zone: string, exceptId?: string) {
  const days = new Set<string>();
  for (const m of others) {
    if (m.id === exceptId) continue;
    const wall = wallOf(new Date(m.startsAt), zone);
    if (wall) days.add(dayKey(wall.day));
  }
  return days;
}

/** Every zone the web view knows, the user's (and the meeting's) first when missing. */
export function zoneOptions(
  userZone: string,
  current: string,
  known: readonly string[] = supportedZones(),
): string[] {
  const missing = [userZone, current].filter(
    (z, i, all) => !known.includes(z) && all.indexOf(z) === i,
  );
  return [...missing, ...known];
}

export const zoneName = (zone: string) => zone.replace(/_/g, " ");

/** "Times in Europe/Berlin (yours). Everyone sees it in their own time." without the button. */
export function zoneLine(zone: string, userZone: string): string {
  return `Times in ${zoneName(zone)}${zone === userZone ? " (yours)" : ""}.`;
}

export function placeNote(place: string | null): string {
  return place
    ? `It lives in ${place}: everyone there sees it and can join. Invite people to remind them.`
    : "It gets its own conversation with you and the people you invite, for its chat and notes.";
}

/** Who joins as a guest for not being in the conversation; null when everyone is in it. */
export function guestNote(names: readonly string[], place: string): string | null {
  if (names.length === 0) return null;
  return names.length === 1
    ? `${names[0]} isn't in ${place}, so joins as a guest: in the call, without the conversation.`
    : `${nameList(names)} aren't in ${place}, so join as guests: in the call, without the conversation.`;
}

export interface FieldsContext {
  start: Date;
  /** Display names of the people chosen, for the title when none is typed. */
  names: readonly string[];
  /** The feature `huddle-links` is on. */
  links: boolean;
  notify: boolean;
  /** The edited meeting's own end, kept by the "Until {date}" choice. */
  keepUntil?: string | null;
}

export function fieldsOf(d: Draft, ctx: FieldsContext): MeetingFields {
  const repeat = repeatOfDraft(d);
  let repeatUntil: string | null = null;
  if (repeat) {
    repeatUntil =
      d.ends === null ? (ctx.keepUntil ?? null) : repeatUntilFor(ctx.start, d.ends, d.zone);
  }
  const fields: MeetingFields = {
    title: titleToSend(d.title, ctx.names),
    description: d.note.trim(),
    startsAt: ctx.start.toISOString(),
    durationMinutes: d.length,
    timeZone: d.zone,
    repeat,
    repeatUntil,
    remindMinutes: d.remind,
    notify: ctx.notify,
  };
  if (ctx.links) fields.access = d.access;
  return fields;
}

export interface SaveInput {
  original: Meeting | null;
  fields: MeetingFields;
  /** The conversation a new meeting lives in. */
  roomId?: string | null;
  chosen: readonly string[];
  /** The members invited before the edit. */
  before: readonly string[];
}

export interface SaveResult {
  /** The latest answer, kept even when a later call failed. */
  meeting: Meeting | null;
  error: unknown;
}

/**
 * A new meeting is created with its invitees; an edit is updated, then the newly chosen invited
 * and the removed let go. The last answer wins.
 */
export async function saveMeeting(
  api: Pick<MeetingsApi, "create" | "update" | "invite" | "uninvite">,
  input: SaveInput,
): Promise<SaveResult> {
  const { original, fields, chosen, before } = input;
  let meeting: Meeting | null = null;
  try {
    if (!original) {
      meeting = await api.create({
        ...fields,
        ...(input.roomId ? { roomId: input.roomId } : {}),
        invite: { memberIds: [...chosen] },
      });
      return { meeting, error: null };
    }
    meeting = await api.update(original.id, fields);
    const added = chosen.filter((id) => !before.includes(id));
    if (added.length) meeting = await api.invite(original.id, added);
    for (const id of before) {
      if (!chosen.includes(id)) meeting = await api.uninvite(original.id, id);
    }
    return { meeting, error: null };
  } catch (error) {
    return { meeting, error };
  }
}
