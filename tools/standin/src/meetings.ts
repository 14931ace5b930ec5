// Scheduled meetings: huddles set for a time, with invitees who answer, a card in their
// conversation and reminders the tests send. The meetings' huddles, and their join, are
// huddles.ts's; it owns the records and hands them here.
//
// REST (a meeting is seen by its host, its invitees and whoever may read its conversation;
// others get 404; only the host edits, cancels, invites and resets the link, 403 otherwise):
// - GET /api/meetings; GET /api/meetings/:id.
// - POST /api/meetings {title, description, startsAt, durationMinutes, timeZone, repeat,
//   repeatUntil, remindMinutes, access?, notify, roomId?, invite {memberIds}}: without a
//   `roomId` it gets a conversation of its own with the host and the people invited.
// - PATCH /api/meetings/:id {any of those fields}.
// - POST …/cancel {endLive}; POST …/invitees {memberIds}; DELETE …/invitees/:memberId;
//   POST …/rsvp {response}; POST …/link/reset {} (feature "huddle-links").
// Events: "meeting.updated" {meeting, change?, edited?} to everyone concerned, each seeing it as
// they would through GET (the `change` only to those it is news for: people newly invited, or
// every invitee when the host asks to notify); "meeting.removed" {meetingId} to someone who no
// longer sees it; "message.created"/"message.updated" for the card; "meeting.reminder" through
// the controls.
import { randomBytes } from "node:crypto";
import { HttpError, field, text, type Ctx, type Layered } from "./http.ts";
import {
  DAY,
  addDays,
  dayStart,
  localDay,
  mayRead,
  person,
  roomNamed,
  validZone,
  workspaceOf,
} from "./named.ts";
import type { Realtime } from "./realtime.ts";
import { inWorkspace, type InWorkspace } from "./rest.ts";
import {
  addDm,
  addMessage,
  newId,
  type ConversationRec,
  type MemberRec,
  type State,
  type WorkspaceRec,
} from "./state.ts";

export type Rsvp = "yes" | "maybe" | "no" | "none";

export interface MeetingRec {
  id: string;
  workspaceId: string;
  title: string;
  description: string;
  roomId: string;
  hostId: string;
  startsAt: string;
  endsAt: string;
  opensAt: string;
  firstStartsAt: string;
  durationMinutes: number;
  timeZone: string;
  repeat: { kind: "weekly"; days: number[] } | null;
  repeatUntil: string | null;
  remindMinutes: number | null;
  access: "invited" | "link";
  linkGuests: boolean;
  linkToken: string;
  invitees: { memberId?: string; email?: string; response: Rsvp }[];
  status: "scheduled" | "cancelled";
  state: "scheduled" | "over";
  huddleId: string | null;
  cardMessageId: string | null;
}

/** What the huddles side does for meetings. */
export interface MeetingHuddles {
  isLive(huddleId: string | null): boolean;
  /** Ends a live huddle for everyone. */
  end(huddleId: string): void;
}

const OPENS_BEFORE_MS = 5 * 60_000;
const MAX_TITLE = 120;
const MAX_DESCRIPTION = 2000;
const RESPONSES: readonly Rsvp[] = ["yes", "maybe", "no"];

const unique = <T>(ids: Iterable<T>) => [...new Set(ids)];

/** A meeting's host and invited members: they may join its huddle as guests. */
export const meetingPeople = (m: MeetingRec) => [
  m.hostId,
  ...m.invitees.flatMap((i) => (i.memberId ? [i.memberId] : [])),
];

const invitedIds = (m: MeetingRec) => m.invitees.flatMap((i) => (i.memberId ? [i.memberId] : []));

/** Sets an occurrence's start, with its end and opening time. */
function placeAt(m: MeetingRec, startMs: number): void {
  m.startsAt = new Date(startMs).toISOString();
  m.endsAt = new Date(startMs + m.durationMinutes * 60_000).toISOString();
  m.opensAt = new Date(startMs - OPENS_BEFORE_MS).toISOString();
}

/** The next occurrence of a repeating meeting after its current one, or null past its end. */
export function nextOccurrence(m: MeetingRec): number | null {
  if (!m.repeat || m.repeat.days.length === 0) return null;
  const start = Date.parse(m.startsAt);
  const day = localDay(start, m.timeZone);
  const wall = start - dayStart(day, m.timeZone);
  for (let n = 1; n <= 7; n++) {
    const next = addDays(day, n);
    const weekday = new Date(`${next}T00:00:00Z`).getUTCDay();
    if (!m.repeat.days.includes(weekday)) continue;
    if (m.repeatUntil && next > m.repeatUntil) return null;
    return dayStart(next, m.timeZone) + wall;
  }
  return null;
}

// ---- reading the fields of create and update ----

type Fields = Partial<
  Pick<
    MeetingRec,
    | "title"
    | "description"
    | "durationMinutes"
    | "timeZone"
    | "repeat"
    | "repeatUntil"
    | "remindMinutes"
    | "access"
  > & { startsAt: number; notify: boolean }
>;

const has = (body: unknown, name: string) => field(body, name) !== undefined;

function readFields(body: unknown, ws: WorkspaceRec): Fields {
  const out: Fields = {};
  if (has(body, "title")) {
    const title = text(body, "title").trim();
    if (!title) throw new HttpError(400, "Give it a title.");
    if (title.length > MAX_TITLE) throw new HttpError(400, "A title is up to 120 characters.");
    out.title = title;
  }
  if (has(body, "description")) {
    const description = field(body, "description");
    if (description !== null && typeof description !== "string") {
      throw new HttpError(400, "description is text.");
    }
    if ((description ?? "").length > MAX_DESCRIPTION) {
      throw new HttpError(400, "A note is up to 2,000 characters.");
    }
    out.description = description ?? "";
  }
  if (has(body, "startsAt")) {
    const at = Date.parse(text(body, "startsAt"));
    if (Number.isNaN(at)) throw new HttpError(400, "startsAt is a time.");
    out.startsAt = at;
  }
  if (has(body, "durationMinutes")) {
    const minutes = field(body, "durationMinutes");
    if (
      typeof minutes !== "number" ||
      !Number.isInteger(minutes) ||
      minutes < 5 ||
      minutes > 1440
    ) {
      throw new HttpError(400, "durationMinutes is a whole number of minutes, 5 to 1440.");
    }
    out.durationMinutes = minutes;
  }
  if (has(body, "timeZone")) {
    const zone = text(body, "timeZone");
    if (!zone || !validZone(zone)) throw new HttpError(400, "That time zone isn't known.");
    out.timeZone = zone;
  }
  if (has(body, "repeat")) {
    const repeat = field(body, "repeat");
    if (repeat === null) out.repeat = null;
    else {
      const days = field(repeat, "days");
      const ok =
        field(repeat, "kind") === "weekly" &&
        Array.isArray(days) &&
        days.length > 0 &&
        days.every((d) => Number.isInteger(d) && d >= 0 && d <= 6);
      if (!ok) throw new HttpError(400, "repeat is null or {kind: weekly, days: 0-6}.");
      out.repeat = { kind: "weekly", days: unique(days as number[]).sort((a, b) => a - b) };
    }
  }
  if (has(body, "repeatUntil")) {
    const until = field(body, "repeatUntil");
    if (until !== null && (typeof until !== "string" || !DAY.test(until))) {
      throw new HttpError(400, "repeatUntil is null or a date (YYYY-MM-DD).");
    }
    out.repeatUntil = until as string | null;
  }
  if (has(body, "remindMinutes")) {
    const minutes = field(body, "remindMinutes");
    const ok =
      minutes === null ||
      (typeof minutes === "number" && Number.isInteger(minutes) && minutes > 0 && minutes <= 1440);
    if (!ok) throw new HttpError(400, "remindMinutes is null or a whole number of minutes.");
    out.remindMinutes = minutes as number | null;
  }
  if (has(body, "access")) {
    if (!ws.features.includes("huddle-links")) {
      throw new HttpError(400, "This server doesn't let guests in through links.");
    }
    const access = field(body, "access");
    if (access !== "invited" && access !== "link") {
      throw new HttpError(400, 'access is "invited" or "link".');
    }
    out.access = access;
  }
  out.notify = field(body, "notify") === true;
  return out;
}

function memberIdsOf(state: State, ws: WorkspaceRec, value: unknown): string[] {
  if (!Array.isArray(value) || value.some((v) => typeof v !== "string")) {
    throw new HttpError(400, "memberIds is a list of member ids.");
  }
  return unique(value as string[]).map((id) => {
    const m = state.members.find((x) => x.id === id && x.workspaceId === ws.id);
    if (!m || m.kind !== "human") throw new HttpError(404, "That person isn't in this workspace.");
    return m.id;
  });
}

export class MeetingsStandin {
  constructor(
    private readonly state: () => State,
    private readonly realtime: Realtime,
    private readonly list: () => MeetingRec[],
    private readonly huddles: MeetingHuddles,
  ) {}

  private room(m: MeetingRec): ConversationRec | undefined {
    return this.state().conversations.find((c) => c.id === m.roomId);
  }

  seen(m: MeetingRec, me: MemberRec): boolean {
    const room = this.room(m);
    return (
      m.hostId === me.id ||
      m.invitees.some((i) => i.memberId === me.id) ||
      (room !== undefined && mayRead(room, me.id))
    );
  }

  /** The record without a viewer: the card's copy. */
  private common(m: MeetingRec) {
    const { workspaceId: _w, linkToken: _t, ...rest } = m;
    return {
      ...rest,
      repeat: m.repeat && { kind: m.repeat.kind, days: [...m.repeat.days] },
      invitees: m.invitees.map((i) => ({ ...i })),
    };
  }

  view(m: MeetingRec, me: MemberRec) {
    const mine = m.invitees.find((i) => i.memberId === me.id);
    const concerned = m.hostId === me.id || mine !== undefined;
    return {
      ...this.common(m),
      link: concerned ? `https://standin.invalid/meet/${m.linkToken}` : null,
      myResponse: mine?.response ?? (m.hostId === me.id ? "yes" : "none"),
      canManage: m.hostId === me.id,
    };
  }

  private member(id: string): MemberRec | undefined {
    return this.state().members.find((x) => x.id === id);
  }

  /** Everyone the meeting concerns: its host, invitees and the people of its conversation. */
  private concerned(m: MeetingRec): string[] {
    const room = this.room(m);
    return unique([
      m.hostId,
      ...invitedIds(m),
      ...(room?.memberIds ?? []),
      ...(room?.observerIds ?? []),
    ]);
  }

  /** Tells everyone concerned; `news` says what changed to those it is news for. */
  changed(m: MeetingRec, news?: { change: string; edited?: boolean; to: readonly string[] }) {
    for (const id of this.concerned(m)) {
      const me = this.member(id);
      if (!me || me.kind !== "human") continue;
      const told = news && news.to.includes(id);
      this.realtime.sendTo(m.workspaceId, [id], {
        type: "meeting.updated",
        meeting: this.view(m, me),
        ...(told ? { change: news.change, edited: news.edited === true } : {}),
      });
    }
    this.cardChanged(m);
  }

  private cardChanged(m: MeetingRec): void {
    const room = this.room(m);
    const card = this.state().messages.find((x) => x.id === m.cardMessageId);
    if (!room || !card) return;
    card.scheduledHuddle = this.common(m);
    this.realtime.tell(room, { type: "message.updated", message: card });
  }

  /** Makes a meeting, its card and (without a conversation) a conversation of its own. */
  create(
    ws: WorkspaceRec,
    host: MemberRec,
    room: ConversationRec | null,
    memberIds: string[],
    fields: Fields & { startsAt: number },
    emails: string[] = [],
  ): MeetingRec {
    const st = this.state();
    const invited = memberIds.filter((id) => id !== host.id);
    const place =
      room ??
      Object.assign(addDm(st, ws, [host, ...invited.map((id) => this.member(id)!)]), {
        purpose: "meeting",
        createdBy: host.id,
        createdAt: new Date().toISOString(),
      });
    const m: MeetingRec = {
      id: newId(st, "mt"),
      workspaceId: ws.id,
      title: fields.title ?? "Huddle",
      description: fields.description ?? "",
      roomId: place.id,
      hostId: host.id,
      startsAt: "",
      endsAt: "",
      opensAt: "",
      firstStartsAt: new Date(fields.startsAt).toISOString(),
      durationMinutes: fields.durationMinutes ?? 30,
      timeZone: fields.timeZone ?? (host.timeZone || "UTC"),
      repeat: fields.repeat ?? null,
      repeatUntil: fields.repeatUntil ?? null,
      remindMinutes: fields.remindMinutes === undefined ? 10 : fields.remindMinutes,
      access: fields.access ?? "invited",
      linkGuests: false,
      linkToken: randomBytes(6).toString("hex"),
      invitees: [
        ...invited.map((memberId) => ({ memberId, response: "none" as Rsvp })),
        ...emails.map((email) => ({ email, response: "none" as Rsvp })),
      ],
      status: "scheduled",
      state: "scheduled",
      huddleId: null,
      cardMessageId: null,
    };
    placeAt(m, fields.startsAt);
    this.list().push(m);
    const card = addMessage(st, place, host, `Scheduled a huddle: ${m.title}`);
    m.cardMessageId = card.id;
    card.scheduledHuddle = this.common(m);
    this.realtime.tell(place, { type: "message.created", message: card });
    this.changed(m, fields.notify ? { change: "invited", to: invited } : undefined);
    return m;
  }

  /** The current occurrence ends now (its huddle with it); a repeating one moves on. */
  endOccurrence(m: MeetingRec): void {
    const now = Date.now();
    if (m.huddleId && this.huddles.isLive(m.huddleId)) this.huddles.end(m.huddleId);
    const hadHuddle = m.huddleId !== null;
    if (Date.parse(m.endsAt) > now) {
      placeAt(m, Math.min(Date.parse(m.startsAt), now - m.durationMinutes * 60_000));
    }
    const next = nextOccurrence(m);
    if (next !== null && hadHuddle) {
      placeAt(m, next);
      m.huddleId = null;
    } else if (hadHuddle) m.state = "over";
    this.changed(m);
  }

  // ---- REST ----

  routes(r: Layered, requireOn: (ws: WorkspaceRec) => void): void {
    const st = () => this.state();
    const at = (ctx: Ctx) => inWorkspace(st(), ctx);
    const find = (here: InWorkspace, id: string | undefined) => {
      const m = this.list().find((x) => x.id === id && x.workspaceId === here.ws.id);
      if (!m || !this.seen(m, here.me)) throw new HttpError(404, "That meeting isn't here.");
      return m;
    };
    const managed = (ctx: Ctx) => {
      const here = at(ctx);
      const m = find(here, ctx.params.id);
      if (m.hostId !== here.me.id) throw new HttpError(403, "Only its host can change it.");
      if (m.status === "cancelled") throw new HttpError(409, "This meeting was cancelled.");
      return { here, m };
    };

    r.on("GET", "/api/meetings", (ctx) => {
      const here = at(ctx);
      return this.list()
        .filter((m) => m.workspaceId === here.ws.id && this.seen(m, here.me))
        .sort((a, b) => a.startsAt.localeCompare(b.startsAt))
        .map((m) => this.view(m, here.me));
    });

    r.on("GET", "/api/meetings/:id", (ctx) => {
      const here = at(ctx);
      return this.view(find(here, ctx.params.id), here.me);
    });

    r.on("POST", "/api/meetings", (ctx) => {
      const here = at(ctx);
      requireOn(here.ws);
      const fields = readFields(ctx.body, here.ws);
      if (fields.title === undefined) throw new HttpError(400, "Give it a title.");
      if (fields.startsAt === undefined) throw new HttpError(400, "startsAt is a time.");
      if (fields.startsAt < Date.now() - 60_000) throw new HttpError(400, "That time has passed.");
      const memberIds = memberIdsOf(
        st(),
        here.ws,
        field(field(ctx.body, "invite"), "memberIds") ?? [],
      );
      const roomId = text(ctx.body, "roomId");
      let room: ConversationRec | null = null;
      if (roomId) {
        room =
          st().conversations.find((c) => c.id === roomId && c.workspaceId === here.ws.id) ?? null;
        if (!room || !mayRead(room, here.me.id)) {
          throw new HttpError(404, "That conversation isn't here.");
        }
        if (room.archivedAt) throw new HttpError(409, "That conversation is archived.");
        if (room.kind === "room" && !room.memberIds.includes(here.me.id)) {
          throw new HttpError(403, "Join the room to schedule a huddle in it.");
        }
      } else if (memberIds.filter((id) => id !== here.me.id).length === 0) {
        throw new HttpError(400, "Pick at least one person.");
      }
      const m = this.create(here.ws, here.me, room, memberIds, {
        ...fields,
        startsAt: fields.startsAt,
      });
      return this.view(m, here.me);
    });

    r.on("PATCH", "/api/meetings/:id", (ctx) => {
      const { here, m } = managed(ctx);
      const fields = readFields(ctx.body, here.ws);
      const moved =
        (fields.startsAt !== undefined && fields.startsAt !== Date.parse(m.startsAt)) ||
        (fields.durationMinutes !== undefined && fields.durationMinutes !== m.durationMinutes) ||
        (fields.timeZone !== undefined && fields.timeZone !== m.timeZone) ||
        (fields.repeat !== undefined && JSON.stringify(fields.repeat) !== JSON.stringify(m.repeat));
      if (fields.title !== undefined) m.title = fields.title;
      if (fields.description !== undefined) m.description = fields.description;
      if (fields.durationMinutes !== undefined) m.durationMinutes = fields.durationMinutes;
      if (fields.timeZone !== undefined) m.timeZone = fields.timeZone;
      if (fields.repeat !== undefined) m.repeat = fields.repeat;
      if (fields.repeatUntil !== undefined) m.repeatUntil = fields.repeatUntil;
      if (fields.remindMinutes !== undefined) m.remindMinutes = fields.remindMinutes;
      if (fields.access !== undefined) m.access = fields.access;
      if (fields.startsAt !== undefined) {
        m.firstStartsAt = new Date(fields.startsAt).toISOString();
        placeAt(m, fields.startsAt);
      } else placeAt(m, Date.parse(m.startsAt));
      const to = invitedIds(m);
      this.changed(
        m,
        fields.notify ? { change: moved ? "moved" : "invited", edited: !moved, to } : undefined,
      );
      return this.view(m, here.me);
    });

    r.on("POST", "/api/meetings/:id/cancel", (ctx) => {
      const { here, m } = managed(ctx);
      m.status = "cancelled";
      if (field(ctx.body, "endLive") === true && m.huddleId && this.huddles.isLive(m.huddleId)) {
        this.huddles.end(m.huddleId);
      }
      this.changed(m, { change: "cancelled", to: invitedIds(m) });
      return this.view(m, here.me);
    });

    r.on("POST", "/api/meetings/:id/invitees", (ctx) => {
      const { here, m } = managed(ctx);
      const ids = memberIdsOf(st(), here.ws, field(ctx.body, "memberIds"));
      const added = ids.filter((id) => id !== m.hostId && !invitedIds(m).includes(id));
      for (const memberId of added) m.invitees.push({ memberId, response: "none" });
      this.changed(m, { change: "invited", to: added });
      return this.view(m, here.me);
    });

    r.on("DELETE", "/api/meetings/:id/invitees/:memberId", (ctx) => {
      const { here, m } = managed(ctx);
      const gone = ctx.params.memberId;
      const before = m.invitees.length;
      m.invitees = m.invitees.filter((i) => i.memberId !== gone);
      if (m.invitees.length === before) throw new HttpError(404, "They aren't invited.");
      const member = gone ? this.member(gone) : undefined;
      if (member && !this.seen(m, member)) {
        this.realtime.sendTo(m.workspaceId, [member.id], {
          type: "meeting.removed",
          meetingId: m.id,
        });
      }
      this.changed(m);
      return this.view(m, here.me);
    });

    r.on("POST", "/api/meetings/:id/rsvp", (ctx) => {
      const here = at(ctx);
      const m = find(here, ctx.params.id);
      const response = field(ctx.body, "response") as Rsvp;
      if (!RESPONSES.includes(response)) {
        throw new HttpError(400, 'response is "yes", "maybe" or "no".');
      }
      if (m.status === "cancelled") throw new HttpError(409, "This meeting was cancelled.");
      if (m.hostId === here.me.id) throw new HttpError(400, "You're hosting it.");
      const mine = m.invitees.find((i) => i.memberId === here.me.id);
      if (mine) mine.response = response;
      else m.invitees.push({ memberId: here.me.id, response });
      this.changed(m);
      return this.view(m, here.me);
    });

    r.on("POST", "/api/meetings/:id/link/reset", (ctx) => {
      const { here, m } = managed(ctx);
      if (!here.ws.features.includes("huddle-links")) {
        throw new HttpError(400, "This server doesn't let guests in through links.");
      }
      m.linkToken = randomBytes(6).toString("hex");
      this.changed(m);
      return this.view(m, here.me);
    });
  }

  // ---- controls ----

  controls(r: Layered, base: string): void {
    const st = () => this.state();
    const meeting = (id: string | undefined) => {
      const m = this.list().find((x) => x.id === id);
      if (!m) throw new HttpError(404, `No meeting ${String(id)}.`);
      return m;
    };

    // {workspaceId?, room?, host, title?, description?, startsInMinutes?, durationMinutes?,
    // timeZone?, repeatDays?, invitees?: [names or emails], access?, linkGuests?, notify?}: a
    // scheduled meeting (without `room`, in a conversation of its own), answered as its host
    // sees it. It may start in the past.
    r.on("POST", `${base}/meetings`, ({ body }) => {
      const ws = workspaceOf(st(), body);
      const host = person(st(), ws, field(body, "host"));
      const room =
        field(body, "room") === undefined ? null : roomNamed(st(), ws, field(body, "room"));
      const minutes = Number(field(body, "durationMinutes") ?? 30);
      if (!Number.isInteger(minutes) || minutes <= 0) {
        throw new HttpError(400, "durationMinutes is a whole number of minutes.");
      }
      const given = field(body, "invitees");
      const names = Array.isArray(given) ? given : [];
      const emails = names.filter((n): n is string => typeof n === "string" && n.includes("@"));
      const memberIds = names
        .filter((n) => !emails.includes(n as string))
        .map((n) => person(st(), ws, n).id);
      const zone = text(body, "timeZone");
      if (zone && !validZone(zone)) throw new HttpError(400, "That time zone isn't known.");
      const days = field(body, "repeatDays");
      const m = this.create(
        ws,
        host,
        room,
        memberIds,
        {
          title: text(body, "title") || "Huddle",
          description: text(body, "description"),
          startsAt: Date.now() + Number(field(body, "startsInMinutes") ?? 0) * 60_000,
          durationMinutes: minutes,
          timeZone: zone || host.timeZone || "UTC",
          repeat: Array.isArray(days) ? { kind: "weekly", days: days as number[] } : null,
          notify: field(body, "notify") === true,
          ...(field(body, "access") === "link" ? { access: "link" as const } : {}),
        },
        emails,
      );
      m.linkGuests = m.access === "link" && field(body, "linkGuests") === true;
      return this.view(m, host);
    });

    // {kind: "before" | "start", to?: [names]}: the reminder of the current occurrence, to its
    // host and invitees who haven't said no (or to the people named).
    r.on("POST", `${base}/meetings/:id/remind`, (ctx) => {
      const m = meeting(ctx.params.id);
      const kind = field(ctx.body, "kind");
      if (kind !== "before" && kind !== "start")
        throw new HttpError(400, 'kind is "before" or "start".');
      const ws = st().workspaces.find((w) => w.id === m.workspaceId)!;
      const named = field(ctx.body, "to");
      const ids = Array.isArray(named)
        ? named.map((n) => person(st(), ws, n).id)
        : [
            m.hostId,
            ...m.invitees.flatMap((i) => (i.memberId && i.response !== "no" ? [i.memberId] : [])),
          ];
      let sent = 0;
      for (const id of unique(ids)) {
        const me = this.member(id);
        if (!me) continue;
        sent += this.realtime.sendTo(m.workspaceId, [id], {
          type: "meeting.reminder",
          meeting: this.view(m, me),
          kind,
          occurrenceAt: m.startsAt,
        });
      }
      return { sent };
    });

    // {}: the current occurrence ends now (see endOccurrence).
    r.on("POST", `${base}/meetings/:id/end`, (ctx) => {
      const m = meeting(ctx.params.id);
      this.endOccurrence(m);
      const host = this.member(m.hostId)!;
      return this.view(m, host);
    });
  }
}
