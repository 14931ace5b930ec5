// Huddles: live voice rooms of a conversation, their rings, guests and agents, the card each
// leaves in its conversation, the workspace's huddle settings and the scheduled meetings'
// `list` and `join`. Media goes through the relay of media.ts, reached at the join answer's
// `connect` address.
//
// REST (a huddle is seen by those who may read its conversation and by everyone it rang, let
// in or invited; others get 404; joining needs membership of the conversation or an
// invitation, 403 otherwise):
// - GET /api/huddles {live, ringing}; GET /api/huddles/history?before= {huddles, nextBefore}
//   (ended ones, newest first, 20 a page); GET /api/huddles/:id.
// - POST /api/huddles {roomId} starts one (or joins the live one there; a direct message rings
//   its other people); POST /api/huddles/:id/join; both answer {huddle, participantId,
//   connect: {url, token}}. A member is in one huddle at a time: joining again, from here or
//   another device, replaces the old participation ("huddle.left" reason "replaced"; the old
//   media ends when the new one connects); joining another huddle leaves the old ("left").
// - POST …/leave, …/decline {}; POST …/people {memberIds} (participants); POST …/end (whoever
//   created the room, or a workspace owner).
// - POST …/agents {agentId} (feature "huddle-agents", capability voice, at most 3 agents): the
//   agent gets its own media join (metadata kind "agent"; it shows connected once that join is
//   in the relay) and a voice call of the person who adds it (voice.ts; their minutes), answered
//   as {huddle, call {id, maxSeconds, actions}, voice {url, clientSecret}, media {url, token}}.
//   DELETE …/agents/:agentId takes it out and ends its call; so does its call ending, its adder
//   leaving and the huddle ending.
// - Notes (huddleNotes.ts): POST/DELETE …/notes (on, by the caller's app; off); GET
//   …/notes?after= {body, writtenAt, suggestions, lines, more} (100 lines a page); the taker's
//   app: POST …/notes/listen {connect, renewAt}, …/notes/lines {lines} (at most 50); a sharer:
//   …/notes/screen {image}; people: …/notes/suggestions/:id {status}. Refusals: 404 for a
//   huddle one can't see or without notes, 409 once it ended or when the caller's app isn't the
//   taker (notes paused or off), 403 outside the huddle or with voice turned off. The agents'
//   side: GET /api/voice/calls/:id/notes?after= and POST …/notes/suggestions {correction,
//   about?, line?, why?} for a huddle agent's call.
// - POST …/guests/:guestId/admit, /deny, /remove; POST …/lock {locked}: people of the
//   conversation and the meeting's host. Whoever leaves a room, or is taken out of it, leaves
//   its huddle too ("removed"), unless they came in as a guest.
// - GET/PUT /api/workspace/settings/huddles (owners): {enabled, serverReady, reachable, url,
//   problem, linkGuests (with feature "huddle-links")}; the capabilities `huddles` and
//   `huddleLinkGuests` follow. Turning huddles off ends those under way.
// - Meetings (meetings.ts, over the records kept here); POST /api/meetings/:id/join (the join
//   answer; starts the meeting's huddle when it has none).
// Events: "huddle.updated" to everyone concerned, "huddle.ringing" and "huddle.ring_stopped"
// to the one rung, "huddle.left" to the participant's member, "huddle.presence" to the
// workspace; "message.created"/"message.updated" for the card; "meeting.updated".
// Controls under /_control/huddles (see control()).
import type { Controls } from "./control.ts";
import { HttpError, Layered, field, text, type Ctx, type Router } from "./http.ts";
import {
  ALL_ALLOWED,
  MEDIA_PATH,
  MediaRelay,
  REFUSING_PATH,
  type MediaPermissions,
} from "./media.ts";
import {
  addStill,
  afterOf,
  decide,
  newNotebook,
  plainBody,
  readPage,
  suggest,
  takeLines,
  type Notebook,
} from "./huddleNotes.ts";
import { serverAddress } from "./messages.ts";
import type { VoiceStandin } from "./voice.ts";
import { MeetingsStandin, meetingPeople, type MeetingRec } from "./meetings.ts";
import {
  agentNamed,
  canUseAgent,
  mayRead,
  nowIso,
  person,
  roomNamed,
  workspaceOf,
} from "./named.ts";
import type { Realtime } from "./realtime.ts";
import { conversationFor, inWorkspace, type InWorkspace } from "./rest.ts";
import {
  addMessage,
  newId,
  type ConversationRec,
  type MemberRec,
  type State,
  type WorkspaceRec,
} from "./state.ts";
import { capabilities, workspaceView } from "./views.ts";

interface Participation {
  memberId: string;
  participantId: string;
  token: string;
  /** Came in from outside the conversation; the others go when they leave it. */
  guest: boolean;
}

interface AgentIn {
  agentId: string;
  addedBy: string;
  connected: boolean;
  token: string;
  /** The voice call its adder's app keeps for it. */
  callId: string;
}

interface WebGuest {
  id: string;
  identity: string;
  name: string;
  token: string;
}

interface HuddleRec {
  id: string;
  workspaceId: string;
  roomId: string;
  /** The relay room; it stays with a participant that is moved. */
  media: string;
  status: "live" | "ended";
  startedBy: string;
  startedAt: string;
  endedAt: string | null;
  participants: Participation[];
  ringing: string[];
  /** Everyone rung or invited: they may join, as guests when not in the conversation. */
  invited: string[];
  /** Everyone rung: those who never came missed it. */
  rung: string[];
  people: string[];
  webGuests: WebGuest[];
  waiting: { id: string; name: string; email: string }[];
  guestNames: string[];
  locked: boolean;
  meetingId?: string;
  title?: string;
  agents: AgentIn[];
  agentsEver: string[];
  notes: { status: "on" | "paused" | "off"; by: string; lines: number; version: number } | null;
  notebook: Notebook;
  cardMessageId: string;
  movedTo?: { roomId: string };
}

interface HuddleStore {
  huddles: HuddleRec[];
  meetings: MeetingRec[];
  server: { ready: boolean; reachable: boolean; problem: string };
  /** What join tokens let people publish: for everyone, and per member. */
  permissions: MediaPermissions;
  memberPermissions: Map<string, MediaPermissions>;
  refuseJoins: { status: number; error: string; times: number }[];
  refuseMedia: number;
  /** Workspace id → the huddle members last announced. */
  presence: Map<string, string>;
}

const stores = new WeakMap<State, HuddleStore>();

function storeOf(state: State): HuddleStore {
  let s = stores.get(state);
  if (!s) {
    s = {
      huddles: [],
      meetings: [],
      server: { ready: true, reachable: true, problem: "" },
      permissions: { ...ALL_ALLOWED },
      memberPermissions: new Map(),
      refuseJoins: [],
      refuseMedia: 0,
      presence: new Map(),
    };
    stores.set(state, s);
  }
  return s;
}

const HISTORY_PAGE = 20;
const MAX_PEOPLE = 50;
const MAX_AGENTS = 3;

const unique = (ids: Iterable<string>) => [...new Set(ids)];

const placeOf = (room: ConversationRec | undefined) =>
  room?.kind === "room" ? `#${room.name ?? "room"}` : "the conversation";

/** Every member in a live huddle of the workspace. */
export function huddleMemberIds(state: State, workspaceId: string): string[] {
  return unique(
    storeOf(state)
      .huddles.filter((h) => h.workspaceId === workspaceId && h.status === "live")
      .flatMap((h) => h.participants.map((p) => p.memberId)),
  ).sort();
}

export class HuddlesStandin {
  readonly media = new MediaRelay((room, identity, on) => this.mediaPresence(room, identity, on));
  private readonly meetings: MeetingsStandin;

  constructor(
    private readonly controls: Controls,
    private readonly realtime: Realtime,
    private readonly voice: VoiceStandin,
  ) {
    voice.onEnded = (call) => this.agentCallEnded(call.id);
    this.meetings = new MeetingsStandin(
      () => this.state,
      realtime,
      () => this.x.meetings,
      {
        isLive: (id) => this.x.huddles.some((h) => h.id === id && h.status === "live"),
        end: (id) => {
          const h = this.x.huddles.find((x) => x.id === id && x.status === "live");
          if (h) this.finish(h);
        },
      },
    );
  }

  private get state(): State {
    return this.controls.state;
  }

  private get x(): HuddleStore {
    return storeOf(this.state);
  }

  private room(h: HuddleRec): ConversationRec | undefined {
    return this.state.conversations.find((c) => c.id === h.roomId);
  }

  /** The record as clients read it: a copy, so a card keeps what it was last given. */
  view(h: HuddleRec) {
    const room = this.room(h);
    const inRoom = (id: string) => room?.memberIds.includes(id) ?? false;
    const ended = h.status !== "live";
    return {
      id: h.id,
      roomId: h.roomId,
      roomName: room?.kind === "room" ? (room.name ?? "") : "",
      status: h.status,
      startedBy: h.startedBy,
      startedAt: h.startedAt,
      endedAt: h.endedAt,
      participants: h.participants.map((p) => ({ memberId: p.memberId })),
      ringing: [...h.ringing],
      guests: h.participants.map((p) => p.memberId).filter((id) => !inRoom(id)),
      webGuests: h.webGuests.map(({ id, identity, name }) => ({ id, identity, name })),
      waiting: h.waiting.map((w) => ({ ...w })),
      locked: h.locked,
      ...(h.meetingId ? { meetingId: h.meetingId } : {}),
      agents: h.agents.map(({ agentId, addedBy, connected }) => ({ agentId, addedBy, connected })),
      notes: h.notes && { ...h.notes },
      cardMessageId: h.cardMessageId,
      people: [...h.people],
      agentsEver: [...h.agentsEver],
      missed: ended ? h.rung.filter((id) => !h.people.includes(id)) : [],
      guestNames: [...h.guestNames],
      ...(h.title ? { title: h.title } : {}),
      ...(h.movedTo ? { movedTo: h.movedTo } : {}),
    };
  }

  // ---- who may do what ----

  private concerns(h: HuddleRec, memberId: string): boolean {
    const room = this.room(h);
    return (
      (room !== undefined && mayRead(room, memberId)) ||
      h.participants.some((p) => p.memberId === memberId) ||
      h.invited.includes(memberId) ||
      h.people.includes(memberId)
    );
  }

  private huddle(at: InWorkspace, id: string | undefined): HuddleRec {
    const h = this.x.huddles.find((x) => x.id === id && x.workspaceId === at.ws.id);
    if (!h || !this.concerns(h, at.me.id)) throw new HttpError(404, "That huddle isn't here.");
    return h;
  }

  private participation(h: HuddleRec, memberId: string): Participation | undefined {
    return h.participants.find((p) => p.memberId === memberId);
  }

  private requireIn(h: HuddleRec, at: InWorkspace, what: string): void {
    if (h.status !== "live") throw new HttpError(409, "That huddle has ended.");
    if (!this.participation(h, at.me.id)) throw new HttpError(403, `Join the huddle to ${what}.`);
  }

  /** People of the conversation, and the host of the huddle's meeting. */
  private requireManager(h: HuddleRec, at: InWorkspace): void {
    if (h.status !== "live") throw new HttpError(409, "That huddle has ended.");
    const host = this.x.meetings.find((m) => m.id === h.meetingId)?.hostId;
    if (this.room(h)?.memberIds.includes(at.me.id) || host === at.me.id) return;
    throw new HttpError(403, "Only people in the conversation can do that.");
  }

  private requireOn(ws: WorkspaceRec): void {
    if (capabilities(this.state, ws).huddles !== true) {
      throw new HttpError(409, "Huddles are off in this workspace.");
    }
  }

  // ---- telling people ----

  private announce(h: HuddleRec): void {
    const st = this.state;
    const view = this.view(h);
    const card = st.messages.find((m) => m.id === h.cardMessageId);
    if (card) card.huddle = view;
    const event = { type: "huddle.updated", huddle: view };
    const room = this.room(h);
    const extra = [...h.participants.map((p) => p.memberId), ...h.invited, ...h.people];
    if (room?.kind === "room" && !room.private) this.realtime.broadcast(h.workspaceId, event);
    else {
      this.realtime.sendTo(
        h.workspaceId,
        unique([...(room?.memberIds ?? []), ...(room?.observerIds ?? []), ...extra]),
        event,
      );
    }
    const now = huddleMemberIds(st, h.workspaceId);
    if (this.x.presence.get(h.workspaceId) !== now.join()) {
      this.x.presence.set(h.workspaceId, now.join());
      this.realtime.broadcast(h.workspaceId, { type: "huddle.presence", memberIds: now });
    }
  }

  private cardChanged(h: HuddleRec): void {
    const room = this.room(h);
    const card = this.state.messages.find((m) => m.id === h.cardMessageId);
    if (room && card) this.realtime.tell(room, { type: "message.updated", message: card });
  }

  private stopRinging(h: HuddleRec, memberId: string): void {
    if (!h.ringing.includes(memberId)) return;
    h.ringing = h.ringing.filter((id) => id !== memberId);
    this.realtime.sendTo(h.workspaceId, [memberId], {
      type: "huddle.ring_stopped",
      huddleId: h.id,
    });
  }

  private ring(h: HuddleRec, memberIds: string[], invitedBy: string): void {
    const fresh = memberIds.filter((id) => !this.participation(h, id) && !h.ringing.includes(id));
    h.ringing.push(...fresh);
    h.invited = unique([...h.invited, ...fresh]);
    h.rung = unique([...h.rung, ...fresh]);
    this.announce(h);
    for (const id of fresh) {
      this.realtime.sendTo(h.workspaceId, [id], {
        type: "huddle.ringing",
        huddle: this.view(h),
        invitedBy,
      });
    }
  }

  private left(h: HuddleRec, p: Participation, reason: string, movedTo?: unknown): void {
    this.realtime.sendTo(h.workspaceId, [p.memberId], {
      type: "huddle.left",
      huddleId: h.id,
      participantId: p.participantId,
      reason,
      ...(movedTo ? { movedTo } : {}),
    });
  }

  // ---- the life of a huddle ----

  private relayUrl(ctx: Ctx): string {
    return serverAddress(ctx).replace(/^http/, "ws") + MEDIA_PATH;
  }

  /** The relay's address for a person's join, unless the controls asked for a refusing one. */
  private joinUrl(ctx: Ctx): string {
    if (this.x.refuseMedia === 0) return this.relayUrl(ctx);
    this.x.refuseMedia -= 1;
    return serverAddress(ctx).replace(/^http/, "ws") + REFUSING_PATH;
  }

  private permissionsOf(memberId: string): MediaPermissions {
    return this.x.memberPermissions.get(memberId) ?? this.x.permissions;
  }

  private create(
    ws: WorkspaceRec,
    room: ConversationRec,
    by: MemberRec,
    meeting?: MeetingRec,
  ): HuddleRec {
    const st = this.state;
    const id = newId(st, "h");
    const startedAt = nowIso();
    const card = addMessage(st, room, by, "A huddle started.", startedAt);
    const h: HuddleRec = {
      id,
      workspaceId: ws.id,
      roomId: room.id,
      media: `room-${id}`,
      status: "live",
      startedBy: by.id,
      startedAt,
      endedAt: null,
      participants: [],
      ringing: [],
      invited: [],
      rung: [],
      people: [],
      webGuests: [],
      waiting: [],
      guestNames: [],
      locked: false,
      agents: [],
      agentsEver: [],
      notes: null,
      notebook: newNotebook(),
      cardMessageId: card.id,
    };
    if (meeting) {
      h.meetingId = meeting.id;
      h.title = meeting.title;
      h.invited = meetingPeople(meeting);
      meeting.huddleId = id;
    }
    this.x.huddles.push(h);
    card.huddle = this.view(h);
    this.realtime.tell(room, { type: "message.created", message: card });
    return h;
  }

  /** Puts a member into a huddle, out of any other (or an older participation in this one). */
  private enter(ctx: Ctx, h: HuddleRec, member: MemberRec) {
    for (const other of this.x.huddles) {
      const old = other.status === "live" ? this.participation(other, member.id) : undefined;
      if (!old) continue;
      // Its media isn't cut here: the app drops it on the answer or the event, or (another
      // device in the same huddle) the new connection ends it as the media server would.
      this.media.forget(old.token);
      if (other !== h) {
        this.removeParticipation(other, old, "left", null);
        continue;
      }
      h.participants = h.participants.filter((x) => x !== old);
      this.left(h, old, "replaced");
    }
    const participantId = newId(this.state, "hp");
    const token = this.media.grant(
      h.media,
      member.id,
      member.displayName,
      this.permissionsOf(member.id),
    );
    const guest = !this.room(h)?.memberIds.includes(member.id);
    h.participants.push({ memberId: member.id, participantId, token, guest });
    if (!h.people.includes(member.id)) h.people.push(member.id);
    this.stopRinging(h, member.id);
    this.announce(h);
    return { huddle: this.view(h), participantId, connect: { url: this.joinUrl(ctx), token } };
  }

  private join(ctx: Ctx, at: InWorkspace, h: HuddleRec) {
    this.requireOn(at.ws);
    if (h.status !== "live") throw new HttpError(409, "That huddle has ended.");
    const room = this.room(h);
    const again = !!this.participation(h, at.me.id);
    if (!again && !room?.memberIds.includes(at.me.id) && !h.invited.includes(at.me.id)) {
      throw new HttpError(403, `Only people in ${placeOf(room)} can join its huddle.`);
    }
    if (h.locked && !again) throw new HttpError(403, "This huddle is locked: nobody new can join.");
    this.refuseIfTold();
    return this.enter(ctx, h, at.me);
  }

  /** A join refused by the controls, once per time asked. */
  private refuseIfTold(): void {
    const refusal = this.x.refuseJoins[0];
    if (!refusal) return;
    refusal.times -= 1;
    if (refusal.times <= 0) this.x.refuseJoins.shift();
    throw new HttpError(refusal.status, refusal.error);
  }

  /**
   * Takes a participant out: its media ends (`kick` as the relay's reason; null leaves its
   * token alone), its
   * member is told why, the agents it added go and notes it took pause. An empty huddle ends.
   */
  private removeParticipation(
    h: HuddleRec,
    p: Participation,
    reason: string,
    kick: string | null,
    movedTo?: { huddleId: string; participantId: string; roomId: string },
  ): void {
    h.participants = h.participants.filter((x) => x !== p);
    if (kick !== null) this.media.revoke(p.token, kick);
    this.left(h, p, reason, movedTo);
    for (const agent of h.agents.filter((a) => a.addedBy === p.memberId)) {
      this.dropAgent(h, agent);
    }
    if (h.notes?.status === "on" && h.notes.by === p.memberId) {
      h.notes = { ...h.notes, status: "paused", version: h.notes.version + 1 };
    }
    if (h.participants.length > 0 || h.webGuests.length > 0) this.announce(h);
    else this.finish(h, movedTo && { roomId: movedTo.roomId });
  }

  private finish(h: HuddleRec, movedTo?: { roomId: string }): void {
    if (h.status !== "live") return;
    h.status = "ended";
    h.endedAt = nowIso();
    if (movedTo) h.movedTo = movedTo;
    for (const p of h.participants.splice(0)) this.left(h, p, "ended");
    for (const id of [...h.ringing]) this.stopRinging(h, id);
    h.webGuests = [];
    h.waiting = [];
    for (const agent of [...h.agents]) this.dropAgent(h, agent);
    if (h.notes && h.notes.status !== "off") {
      h.notes = { ...h.notes, status: "off", version: h.notes.version + 1 };
    }
    this.media.closeRoom(h.media);
    this.announce(h);
    this.cardChanged(h);
  }

  /** Those who were in a conversation and no longer are leave its huddle. */
  private takeOutLeavers(roomId: string): void {
    const h = this.liveIn(roomId);
    const room = h && this.room(h);
    if (!h || !room) return;
    for (const p of h.participants.filter(
      (x) => !x.guest && !room.memberIds.includes(x.memberId),
    )) {
      this.removeParticipation(h, p, "removed", "PARTICIPANT_REMOVED");
    }
  }

  private liveIn(roomId: string): HuddleRec | undefined {
    return this.x.huddles.find((h) => h.roomId === roomId && h.status === "live");
  }

  /** Takes an agent out: its media join ends and so does its call. */
  private dropAgent(h: HuddleRec, agent: AgentIn): void {
    h.agents = h.agents.filter((a) => a !== agent);
    this.media.revoke(agent.token);
    this.voice.endById(agent.callId, "hung_up");
  }

  /** An agent whose call ended (its adder's app hung up, or the server ended it) leaves. */
  private agentCallEnded(callId: string): void {
    for (const h of this.x.huddles) {
      const agent = h.agents.find((a) => a.callId === callId);
      if (!agent || h.status !== "live") continue;
      this.dropAgent(h, agent);
      this.announce(h);
    }
  }

  /** The notes changed: a new version, the line count, and everyone concerned told. */
  private notesChanged(h: HuddleRec): void {
    if (!h.notes) return;
    h.notes = { ...h.notes, lines: h.notebook.lines.length, version: h.notes.version + 1 };
    this.announce(h);
  }

  /** A speaker's name in the notes: a member's, a web guest's, else "Someone". */
  private speakerName(h: HuddleRec, speaker: string): string {
    const member = this.state.members.find((m) => m.id === speaker);
    if (member) return member.displayName;
    return h.webGuests.find((g) => g.identity === speaker)?.name ?? "Someone";
  }

  private mediaPresence(room: string, identity: string, on: boolean): void {
    const h = this.x.huddles.find((x) => x.media === room && x.status === "live");
    const agent = h?.agents.find((a) => a.agentId === identity);
    if (!h || !agent || agent.connected === on) return;
    agent.connected = on;
    this.announce(h);
  }

  /** Moves a participant, media and all, into the live huddle of another conversation. */
  private move(h: HuddleRec, member: MemberRec, to: ConversationRec) {
    const p = this.participation(h, member.id);
    if (h.status !== "live" || !p) {
      throw new HttpError(404, `${member.displayName} isn't in that huddle.`);
    }
    const ws = this.state.workspaces.find((w) => w.id === h.workspaceId)!;
    const target = this.liveIn(to.id) ?? this.create(ws, to, member);
    if (target === h) throw new HttpError(400, "That's the huddle they're in.");
    this.media.move(h.media, target.media, member.id);
    const participantId = newId(this.state, "hp");
    target.participants.push({
      memberId: member.id,
      participantId,
      token: p.token,
      guest: !to.memberIds.includes(member.id),
    });
    if (!target.people.includes(member.id)) target.people.push(member.id);
    this.stopRinging(target, member.id);
    // The agents they added go with them, as far as the new huddle has room.
    for (const agent of h.agents.filter((a) => a.addedBy === member.id)) {
      if (target.agents.length >= MAX_AGENTS) break;
      if (target.agents.some((a) => a.agentId === agent.agentId)) continue;
      h.agents = h.agents.filter((a) => a !== agent);
      target.agents.push(agent);
      if (!target.agentsEver.includes(agent.agentId)) target.agentsEver.push(agent.agentId);
      this.media.move(h.media, target.media, agent.agentId);
      this.voice.moveCall(agent.callId, {
        roomId: target.roomId,
        huddleId: target.id,
        threadId: target.cardMessageId,
      });
    }
    this.removeParticipation(h, p, "moved", null, {
      huddleId: target.id,
      participantId,
      roomId: to.id,
    });
    this.announce(target);
    return { huddle: this.view(target), participantId };
  }

  // ---- settings ----

  private settings(ctx: Ctx, ws: WorkspaceRec) {
    const caps = capabilities(this.state, ws);
    const server = this.x.server;
    return {
      enabled: caps.huddles === true,
      serverReady: server.ready,
      reachable: server.ready && server.reachable,
      url: server.ready ? this.relayUrl(ctx) : null,
      problem: server.ready && !server.reachable ? server.problem || "No answer." : null,
      ...(ws.features.includes("huddle-links")
        ? { linkGuests: caps.huddleLinkGuests === true }
        : {}),
    };
  }

  api(below: Router): Router {
    const r = new Layered(below);
    const at = (ctx: Ctx) => inWorkspace(this.state, ctx);

    for (const [method, path] of [
      ["POST", "/api/rooms/:roomId/leave"],
      ["DELETE", "/api/rooms/:roomId/members/:memberId"],
    ] as const) {
      r.on(method, path, async (ctx) => {
        const answer = await below.match(method, ctx.path)!.handler(ctx);
        this.takeOutLeavers(ctx.params.roomId!);
        return answer;
      });
    }

    r.on("GET", "/api/huddles", (ctx) => {
      const here = at(ctx);
      const live = this.x.huddles.filter(
        (h) => h.workspaceId === here.ws.id && h.status === "live" && this.concerns(h, here.me.id),
      );
      return {
        live: live.map((h) => this.view(h)),
        ringing: live.filter((h) => h.ringing.includes(here.me.id)).map((h) => this.view(h)),
      };
    });

    r.on("GET", "/api/huddles/history", (ctx) => {
      const here = at(ctx);
      const ended = this.x.huddles
        .filter(
          (h) =>
            h.workspaceId === here.ws.id && h.status !== "live" && this.concerns(h, here.me.id),
        )
        // Kept in the order they started: newest first is the other way round.
        .reverse();
      const before = ctx.query.get("before");
      let from = 0;
      if (before) {
        from = ended.findIndex((h) => h.id === before) + 1;
        if (from === 0) throw new HttpError(400, "That page marker isn't valid.");
      }
      const page = ended.slice(from, from + HISTORY_PAGE);
      const more = from + HISTORY_PAGE < ended.length;
      return { huddles: page.map((h) => this.view(h)), nextBefore: more ? page.at(-1)!.id : null };
    });

    r.on("GET", "/api/huddles/:id", (ctx) => this.view(this.huddle(at(ctx), ctx.params.id)));

    r.on("POST", "/api/huddles", (ctx) => {
      const here = at(ctx);
      this.requireOn(here.ws);
      const room = conversationFor(this.state, here, text(ctx.body, "roomId"));
      if (room.kind === "agent" || room.purpose) {
        throw new HttpError(400, "Huddles are for rooms and direct messages.");
      }
      if (room.archivedAt) throw new HttpError(409, "This conversation is archived.");
      if (!room.memberIds.includes(here.me.id) || room.observerIds.includes(here.me.id)) {
        throw new HttpError(403, `Only people in ${placeOf(room)} can start a huddle there.`);
      }
      const live = this.liveIn(room.id);
      if (live) return this.join(ctx, here, live);
      this.refuseIfTold();
      const h = this.create(here.ws, room, here.me);
      const answer = this.enter(ctx, h, here.me);
      if (room.kind === "dm") {
        const others = room.memberIds.filter(
          (id) =>
            id !== here.me.id && this.state.members.find((m) => m.id === id)?.kind === "human",
        );
        this.ring(h, others, here.me.id);
        answer.huddle = this.view(h);
      }
      return answer;
    });

    r.on("POST", "/api/huddles/:id/join", (ctx) => {
      const here = at(ctx);
      return this.join(ctx, here, this.huddle(here, ctx.params.id));
    });

    r.on("POST", "/api/huddles/:id/leave", (ctx) => {
      const here = at(ctx);
      const h = this.huddle(here, ctx.params.id);
      const p = this.participation(h, here.me.id);
      if (p && h.status === "live") this.removeParticipation(h, p, "left", "PARTICIPANT_REMOVED");
      return {};
    });

    r.on("POST", "/api/huddles/:id/decline", (ctx) => {
      const here = at(ctx);
      const h = this.huddle(here, ctx.params.id);
      if (h.ringing.includes(here.me.id)) {
        this.stopRinging(h, here.me.id);
        this.announce(h);
      }
      return {};
    });

    r.on("POST", "/api/huddles/:id/people", (ctx) => {
      const here = at(ctx);
      const h = this.huddle(here, ctx.params.id);
      this.requireIn(h, here, "invite people");
      const given = field(ctx.body, "memberIds");
      if (!Array.isArray(given) || given.length === 0) {
        throw new HttpError(400, "Choose who to invite.");
      }
      const people = given.map((id) => {
        const m = this.state.members.find(
          (x) => x.id === id && x.workspaceId === here.ws.id && !x.removedAt,
        );
        if (!m) throw new HttpError(404, "That person isn't in this workspace.");
        if (m.kind !== "human")
          throw new HttpError(400, `Add ${m.displayName} as an agent instead.`);
        return m.id;
      });
      const count = unique([...h.participants.map((p) => p.memberId), ...h.ringing, ...people]);
      if (count.length > MAX_PEOPLE) throw new HttpError(400, "A huddle has up to 50 people.");
      this.ring(h, people, here.me.id);
      return this.view(h);
    });

    r.on("POST", "/api/huddles/:id/end", (ctx) => {
      const here = at(ctx);
      const h = this.huddle(here, ctx.params.id);
      const room = this.room(h);
      if (room?.createdBy !== here.me.id && here.me.role !== "owner") {
        throw new HttpError(
          403,
          "Only whoever created the room or a workspace owner can end the huddle for everyone.",
        );
      }
      if (h.status !== "live") throw new HttpError(409, "That huddle has already ended.");
      this.finish(h);
      return this.view(h);
    });

    r.on("POST", "/api/huddles/:id/agents", (ctx) => {
      const here = at(ctx);
      if (!here.ws.features.includes("huddle-agents")) throw new HttpError(404, "Not found.");
      const h = this.huddle(here, ctx.params.id);
      this.requireIn(h, here, "add an agent");
      if (!this.room(h)?.memberIds.includes(here.me.id)) {
        throw new HttpError(403, "Only people in the conversation can add agents.");
      }
      if (capabilities(this.state, here.ws).voice !== true) {
        throw new HttpError(409, "Agents in huddles need the workspace's voice service.");
      }
      const agentId = text(ctx.body, "agentId");
      const agent = this.state.members.find(
        (m) => m.id === agentId && m.workspaceId === here.ws.id && m.kind === "agent",
      );
      if (!agent) throw new HttpError(404, "That agent isn't here.");
      if (!canUseAgent(agent, here.me)) {
        throw new HttpError(403, `${agent.displayName} isn't shared with you.`);
      }
      if (h.agents.some((a) => a.agentId === agent.id)) {
        throw new HttpError(409, `${agent.displayName} is already in the huddle.`);
      }
      if (h.agents.length >= MAX_AGENTS) {
        throw new HttpError(
          409,
          "A huddle has up to 3 agents at a time: remove one to add another.",
        );
      }
      // The call comes first: without minutes left nothing else changes.
      const { call, voice } = this.voice.startHuddleCall(ctx, here, {
        agentId: agent.id,
        roomId: h.roomId,
        huddleId: h.id,
        threadId: h.cardMessageId,
      });
      const metadata = JSON.stringify({ kind: "agent", agentId: agent.id, addedBy: here.me.id });
      const token = this.media.grant(
        h.media,
        agent.id,
        agent.displayName,
        this.x.permissions,
        metadata,
      );
      h.agents.push({
        agentId: agent.id,
        addedBy: here.me.id,
        connected: false,
        token,
        callId: call.id,
      });
      if (!h.agentsEver.includes(agent.id)) h.agentsEver.push(agent.id);
      this.announce(h);
      return { huddle: this.view(h), call, voice, media: { url: this.relayUrl(ctx), token } };
    });

    r.on("DELETE", "/api/huddles/:id/agents/:agentId", (ctx) => {
      const here = at(ctx);
      const h = this.huddle(here, ctx.params.id);
      this.requireIn(h, here, "remove an agent");
      const agent = h.agents.find((a) => a.agentId === ctx.params.agentId);
      if (!agent) throw new HttpError(404, "That agent isn't in the huddle.");
      this.dropAgent(h, agent);
      this.announce(h);
      return this.view(h);
    });

    // Notes: the server keeps the lines the note-taker's app sends; it writes nothing itself.
    const notesHuddle = (ctx: Ctx) => {
      const here = at(ctx);
      const h = this.huddle(here, ctx.params.id);
      return { here, h };
    };
    const requireVoice = (here: InWorkspace) => {
      if (capabilities(this.state, here.ws).voice !== true) {
        throw new HttpError(403, "Voice calls are off in this workspace, so notes can't be taken.");
      }
    };
    const requireTaker = (h: HuddleRec, here: InWorkspace) => {
      if (h.status !== "live") throw new HttpError(409, "That huddle has ended.");
      if (h.notes?.status !== "on" || h.notes.by !== here.me.id) {
        throw new HttpError(409, "Your app isn't taking this huddle's notes.");
      }
      requireVoice(here);
    };

    r.on("POST", "/api/huddles/:id/notes", (ctx) => {
      const { here, h } = notesHuddle(ctx);
      this.requireIn(h, here, "take notes");
      if (
        !here.ws.features.includes("huddle-notes") ||
        !this.room(h)?.memberIds.includes(here.me.id)
      ) {
        throw new HttpError(403, "Only people in the conversation can take notes.");
      }
      if (capabilities(this.state, here.ws).voice !== true) {
        throw new HttpError(409, "Notes need the workspace's voice service.");
      }
      h.notes = {
        status: "on",
        by: here.me.id,
        lines: h.notebook.lines.length,
        version: (h.notes?.version ?? 0) + 1,
      };
      this.announce(h);
      return this.view(h);
    });

    r.on("DELETE", "/api/huddles/:id/notes", (ctx) => {
      const { here, h } = notesHuddle(ctx);
      this.requireIn(h, here, "turn notes off");
      if (h.notes && h.notes.status !== "off") {
        h.notes = { ...h.notes, status: "off", version: h.notes.version + 1 };
        this.announce(h);
      }
      return this.view(h);
    });

    const notesOf = (h: HuddleRec) => {
      if (!h.notes) throw new HttpError(404, "Notes weren't taken in this huddle.");
      return h.notebook;
    };

    r.on("GET", "/api/huddles/:id/notes", (ctx) =>
      readPage(notesOf(notesHuddle(ctx).h), afterOf(ctx.query.get("after"))),
    );

    r.on("POST", "/api/huddles/:id/notes/listen", (ctx) => {
      const { here, h } = notesHuddle(ctx);
      requireTaker(h, here);
      return {
        connect: this.voice.link(ctx, {
          kind: "transcription",
          memberId: here.me.id,
          callId: null,
          huddleId: h.id,
        }),
        renewAt: this.voice.renewAt(),
      };
    });

    r.on("POST", "/api/huddles/:id/notes/lines", (ctx) => {
      const { here, h } = notesHuddle(ctx);
      requireTaker(h, here);
      const added = takeLines(h.notebook, field(ctx.body, "lines"), (speaker) =>
        this.speakerName(h, speaker),
      );
      if (added > 0) this.notesChanged(h);
      return {};
    });

    r.on("POST", "/api/huddles/:id/notes/screen", (ctx) => {
      const { here, h } = notesHuddle(ctx);
      if (h.status !== "live") throw new HttpError(409, "That huddle has ended.");
      if (h.notes?.status !== "on") throw new HttpError(409, "Notes aren't on.");
      if (!this.participation(h, here.me.id)) {
        throw new HttpError(403, "Join the huddle to put its screens in the notes.");
      }
      addStill(h.notebook, field(ctx.body, "image"), here.me.id, here.me.displayName);
      this.notesChanged(h);
      return {};
    });

    r.on("POST", "/api/huddles/:id/notes/suggestions/:suggestionId", (ctx) => {
      const { here, h } = notesHuddle(ctx);
      const room = this.room(h);
      if (!room?.memberIds.includes(here.me.id) && !this.participation(h, here.me.id)) {
        throw new HttpError(403, "Only people in the conversation can decide on corrections.");
      }
      const decided = decide(
        notesOf(h),
        ctx.params.suggestionId,
        field(ctx.body, "status"),
        here.me.id,
      );
      this.notesChanged(h);
      return decided;
    });

    // A huddle agent's tools read the notes and suggest corrections through its call.
    const agentNotes = (ctx: Ctx) => {
      const c = this.voice.callOf(at(ctx), ctx.params.id);
      const h = this.x.huddles.find((x) => x.id === c.huddleId);
      if (c.purpose !== "huddle" || !h) throw new HttpError(404, "This call isn't in a huddle.");
      if (c.status === "ended") throw new HttpError(409, "That call is over.");
      return { c, h, notes: notesOf(h) };
    };

    r.on("GET", "/api/voice/calls/:id/notes", (ctx) =>
      readPage(agentNotes(ctx).notes, afterOf(ctx.query.get("after"))),
    );

    r.on("POST", "/api/voice/calls/:id/notes/suggestions", (ctx) => {
      const { c, h, notes } = agentNotes(ctx);
      const suggestion = suggest(notes, newId(this.state, "sg"), c.agentId!, ctx.body);
      this.notesChanged(h);
      return {
        result: "The correction is waiting for someone in the huddle to accept it.",
        suggestion: { ...suggestion },
      };
    });

    const guestAction = (action: string, act: (h: HuddleRec, guestId: string) => void) => {
      r.on("POST", `/api/huddles/:id/guests/:guestId/${action}`, (ctx) => {
        const here = at(ctx);
        const h = this.huddle(here, ctx.params.id);
        this.requireManager(h, here);
        act(h, ctx.params.guestId!);
        this.announce(h);
        return {};
      });
    };
    const waiting = (h: HuddleRec, id: string) => {
      const guest = h.waiting.find((w) => w.id === id);
      if (!guest) throw new HttpError(404, "That guest isn't waiting.");
      h.waiting = h.waiting.filter((w) => w !== guest);
      return guest;
    };
    guestAction("admit", (h, id) => {
      if (h.locked) throw new HttpError(409, "Unlock the huddle to let people in.");
      const guest = waiting(h, id);
      this.addWebGuest(h, guest.name, guest.id);
    });
    guestAction("deny", (h, id) => void waiting(h, id));
    guestAction("remove", (h, id) => {
      const guest = h.webGuests.find((g) => g.id === id);
      if (!guest) throw new HttpError(404, "That guest isn't in the huddle.");
      h.webGuests = h.webGuests.filter((g) => g !== guest);
      this.media.revoke(guest.token);
    });

    r.on("POST", "/api/huddles/:id/lock", (ctx) => {
      const here = at(ctx);
      const h = this.huddle(here, ctx.params.id);
      this.requireManager(h, here);
      const locked = field(ctx.body, "locked");
      if (typeof locked !== "boolean") throw new HttpError(400, "locked is true or false.");
      h.locked = locked;
      this.announce(h);
      return {};
    });

    const settingsPath = "/api/workspace/settings/huddles";
    const owner = (ctx: Ctx) => {
      const here = at(ctx);
      if (here.me.role !== "owner") {
        throw new HttpError(403, "Only workspace owners can change this.");
      }
      return here;
    };

    r.on("GET", settingsPath, (ctx) => this.settings(ctx, owner(ctx).ws));

    r.on("PUT", settingsPath, (ctx) => {
      const { ws } = owner(ctx);
      const enabled = field(ctx.body, "enabled");
      const linkGuests = field(ctx.body, "linkGuests");
      if (typeof enabled !== "boolean" && typeof linkGuests !== "boolean") {
        throw new HttpError(400, "Send enabled or linkGuests.");
      }
      const live = () =>
        this.x.huddles.filter((h) => h.workspaceId === ws.id && h.status === "live");
      if (typeof enabled === "boolean") {
        if (enabled && !this.x.server.ready) {
          throw new HttpError(409, "This server isn't set up for huddles yet.");
        }
        ws.capabilities = { ...ws.capabilities, huddles: enabled };
        if (!enabled) for (const h of live()) this.finish(h);
      }
      if (typeof linkGuests === "boolean") {
        if (!ws.features.includes("huddle-links")) {
          throw new HttpError(400, "This server doesn't let guests in through links.");
        }
        ws.capabilities = { ...ws.capabilities, huddleLinkGuests: linkGuests };
        if (!linkGuests) {
          for (const h of live()) {
            for (const guest of h.webGuests) this.media.revoke(guest.token);
            h.webGuests = [];
            h.waiting = [];
            if (h.participants.length === 0) this.finish(h);
            else this.announce(h);
          }
        }
      }
      this.realtime.broadcast(ws.id, {
        type: "workspace.updated",
        workspace: workspaceView(this.state, ws),
      });
      return this.settings(ctx, ws);
    });

    this.meetings.routes(r, (ws) => this.requireOn(ws));

    r.on("POST", "/api/meetings/:id/join", (ctx) => {
      const here = at(ctx);
      const m = this.x.meetings.find((x) => x.id === ctx.params.id && x.workspaceId === here.ws.id);
      if (!m || !this.meetings.seen(m, here.me))
        throw new HttpError(404, "That meeting isn't here.");
      this.requireOn(here.ws);
      if (m.status === "cancelled") throw new HttpError(409, "This meeting was cancelled.");
      const live = this.x.huddles.find((h) => h.id === m.huddleId && h.status === "live");
      if (live) return this.join(ctx, here, live);
      const now = Date.now();
      if (now < Date.parse(m.opensAt)) throw new HttpError(409, "This meeting isn't open yet.");
      if (now > Date.parse(m.endsAt) + 60 * 60_000) {
        throw new HttpError(409, "This meeting is over.");
      }
      const room = this.state.conversations.find((c) => c.id === m.roomId);
      if (!room) throw new HttpError(404, "That meeting's conversation is gone.");
      if (!room.memberIds.includes(here.me.id) && !meetingPeople(m).includes(here.me.id)) {
        throw new HttpError(403, `Only people in ${placeOf(room)} can join its huddle.`);
      }
      this.refuseIfTold();
      const h = this.create(here.ws, room, here.me, m);
      const answer = this.enter(ctx, h, here.me);
      this.meetings.changed(m);
      return answer;
    });

    return r;
  }

  private addWebGuest(h: HuddleRec, name: string, id: string): WebGuest {
    const identity = `guest:${id}`;
    const token = this.media.grant(h.media, identity, name, this.x.permissions);
    const guest = { id, identity, name, token };
    h.webGuests.push(guest);
    h.guestNames.push(name);
    return guest;
  }

  control(below: Router): Router {
    const r = new Layered(below);
    const st = () => this.state;
    const huddle = (id: string | undefined) => {
      const h = this.x.huddles.find((x) => x.id === id);
      if (!h) throw new HttpError(404, `No huddle ${String(id)}.`);
      return h;
    };
    const live = (id: string | undefined) => {
      const h = huddle(id);
      if (h.status !== "live") throw new HttpError(409, "That huddle has ended.");
      return h;
    };
    const wsOf = (h: HuddleRec) => st().workspaces.find((w) => w.id === h.workspaceId)!;
    // Controls act without a request of their own: addresses come from the control request.
    const base = "/_control/huddles";

    r.on("POST", "/_control/reset", (ctx) => {
      this.media.reset();
      return below.match("POST", "/_control/reset")!.handler(ctx);
    });

    // Everything, with participant ids, and who the relay has connected.
    r.on("GET", base, () => ({
      huddles: this.x.huddles.map((h) => ({
        ...this.view(h),
        workspaceId: h.workspaceId,
        participantIds: h.participants.map((p) => ({
          memberId: p.memberId,
          participantId: p.participantId,
        })),
      })),
      media: this.media.summary(),
    }));

    // {workspaceId?, as, room, people: [names]}: `as` starts the huddle in `room` (or is put in
    // the live one there) and rings those people. Answers `as`'s join answer.
    r.on("POST", `${base}/ring`, (ctx) => {
      const ws = workspaceOf(st(), ctx.body);
      const as = person(st(), ws, field(ctx.body, "as"));
      const room = roomNamed(st(), ws, field(ctx.body, "room"));
      const rung = field(ctx.body, "people");
      const ids = (Array.isArray(rung) ? rung : [rung]).map((n) => person(st(), ws, n).id);
      const h = this.liveIn(room.id) ?? this.create(ws, room, as);
      const p = this.participation(h, as.id);
      const answer = p ? { participantId: p.participantId, connect: null } : this.enter(ctx, h, as);
      this.ring(h, ids, as.id);
      return { ...answer, huddle: this.view(h) };
    });

    // {name, email?}: someone outside the workspace asks to be let in through the link.
    r.on("POST", `${base}/:id/waiting`, (ctx) => {
      const h = live(ctx.params.id);
      const name = text(ctx.body, "name").trim();
      if (!name) throw new HttpError(400, "Give the guest a name.");
      const guest = { id: newId(st(), "guest"), name, email: text(ctx.body, "email") };
      h.waiting.push(guest);
      this.announce(h);
      return guest;
    });

    // {name}: a web guest already let in; answers its media join.
    r.on("POST", `${base}/:id/guests`, (ctx) => {
      const h = live(ctx.params.id);
      const name = text(ctx.body, "name").trim();
      if (!name) throw new HttpError(400, "Give the guest a name.");
      const guest = this.addWebGuest(h, name, newId(st(), "guest"));
      this.announce(h);
      return {
        guest: { id: guest.id, identity: guest.identity, name },
        connect: { url: this.relayUrl(ctx), token: guest.token },
      };
    });

    // {member, room}: the server moves that participant into the huddle of another
    // conversation, keeping its media connection.
    r.on("POST", `${base}/:id/move`, (ctx) => {
      const h = huddle(ctx.params.id);
      const ws = wsOf(h);
      return this.move(
        h,
        person(st(), ws, field(ctx.body, "member")),
        roomNamed(st(), ws, field(ctx.body, "room")),
      );
    });

    r.on("POST", `${base}/:id/end`, (ctx) => {
      const h = live(ctx.params.id);
      this.finish(h);
      return this.view(h);
    });

    // {member, reason?}: that member's media connection is cut (with `reason`, the relay says
    // why first, e.g. "PARTICIPANT_REMOVED"). Their place in the huddle stays.
    r.on("POST", `${base}/:id/drop`, (ctx) => {
      const h = live(ctx.params.id);
      const member = person(st(), wsOf(h), field(ctx.body, "member"));
      const reason = text(ctx.body, "reason") || null;
      return { dropped: this.media.kick(h.media, member.id, reason) };
    });

    // {status?, error?, times?}: the next joins (start, join, meeting join) are refused.
    r.on("POST", `${base}/refuse-join`, ({ body }) => {
      const rule = {
        status: Number(field(body, "status") ?? 403),
        error: text(body, "error") || "You can't join this huddle right now.",
        times: Math.max(1, Number(field(body, "times") ?? 1) || 1),
      };
      if (!Number.isInteger(rule.status) || rule.status < 400 || rule.status > 599) {
        throw new HttpError(400, "status must be an HTTP error status.");
      }
      this.x.refuseJoins.push(rule);
      return rule;
    });

    // {times?}: the next join answers give a media address that refuses connections.
    r.on("POST", `${base}/refuse-media`, ({ body }) => {
      this.x.refuseMedia += Math.max(1, Number(field(body, "times") ?? 1) || 1);
      return { times: this.x.refuseMedia };
    });

    // {workspaceId?, member?, canPublish?, canPublishData?, canPublishSources?}: what join
    // tokens let one member (or, without member, everyone) publish from now on; a member
    // already in a huddle is told at once. {clear: true} goes back to everything allowed.
    r.on("PUT", `${base}/permissions`, ({ body }) => {
      if (field(body, "clear") === true) {
        this.x.permissions = { ...ALL_ALLOWED };
        this.x.memberPermissions.clear();
        return this.x.permissions;
      }
      const who = field(body, "member");
      const member = who === undefined ? null : person(st(), workspaceOf(st(), body), who);
      const old = member ? this.permissionsOf(member.id) : this.x.permissions;
      const flag = (name: keyof MediaPermissions) => {
        const v = field(body, name);
        return typeof v === "boolean" ? v : (old[name] as boolean);
      };
      const sources = field(body, "canPublishSources");
      const next: MediaPermissions = {
        canSubscribe: flag("canSubscribe"),
        canPublish: flag("canPublish"),
        canPublishData: flag("canPublishData"),
        canPublishSources: Array.isArray(sources) ? sources.map(String) : old.canPublishSources,
      };
      if (!member) {
        this.x.permissions = next;
        return next;
      }
      this.x.memberPermissions.set(member.id, next);
      for (const h of this.x.huddles) {
        if (h.status === "live" && this.participation(h, member.id)) {
          this.media.setPermissions(h.media, member.id, next);
        }
      }
      return next;
    });

    // {members: [names or "guest:…" identities]}: the media server's active speakers.
    r.on("POST", `${base}/:id/speakers`, (ctx) => {
      const h = live(ctx.params.id);
      const given = field(ctx.body, "members");
      const ids = (Array.isArray(given) ? given : []).map((n) =>
        typeof n === "string" && n.startsWith("guest:") ? n : person(st(), wsOf(h), n).id,
      );
      this.media.setSpeakers(h.media, ids);
      return { speakers: ids };
    });

    // The notes as kept: every line (with the app's own ids), suggestions, stills (size and
    // picture size, not the picture) and the written body.
    r.on("GET", `${base}/:id/notes`, (ctx) => {
      const h = huddle(ctx.params.id);
      return { notes: h.notes && { ...h.notes }, ...structuredClone(h.notebook) };
    });

    // {body?}: the server writes the notes (without a body: who said what, a line each).
    r.on("POST", `${base}/:id/notes/write`, (ctx) => {
      const h = huddle(ctx.params.id);
      if (!h.notes) throw new HttpError(409, "That huddle has no notes.");
      const given = field(ctx.body, "body");
      h.notebook.body = typeof given === "string" ? given : plainBody(h.notebook);
      h.notebook.writtenAt = nowIso();
      this.notesChanged(h);
      return readPage(h.notebook, 0);
    });

    // {agent, correction, line?, about?, why?}: an agent suggests a correction.
    r.on("POST", `${base}/:id/notes/suggestions`, (ctx) => {
      const h = huddle(ctx.params.id);
      if (!h.notes) throw new HttpError(409, "That huddle has no notes.");
      const agent = agentNamed(st(), wsOf(h), field(ctx.body, "agent"));
      const suggestion = suggest(h.notebook, newId(st(), "sg"), agent.id, ctx.body);
      this.notesChanged(h);
      return suggestion;
    });

    // {ready?, reachable?, problem?}: whether this server has a media server and it answers.
    r.on("PUT", `${base}/server`, ({ body }) => {
      const server = this.x.server;
      for (const key of ["ready", "reachable"] as const) {
        const v = field(body, key);
        if (typeof v === "boolean") server[key] = v;
      }
      const problem = field(body, "problem");
      if (typeof problem === "string") server.problem = problem;
      return server;
    });

    this.meetings.controls(r, base);

    return r;
  }
}
