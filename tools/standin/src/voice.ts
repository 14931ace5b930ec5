// Voice calls with agents: the call records, the call card in the agent's chat, the work the
// voice hands over, each person's daily call minutes and the agents' voice settings. The voice
// itself goes through the fake service of voiceService.ts, at the `connect.url` a call gets.
//
// REST (calls are their caller's: others get 404):
// - GET /api/voice {enabled, maxCallMinutes, maxDailyMinutes, setupCalls, usedMinutes,
//   minutesLeft} (minutes of the caller's calls in the last 24 hours, and whole minutes left).
// - POST /api/voice/calls {purpose "chat", roomId} (the caller's private chat with an agent) or
//   {purpose "setup"}: {call {id, cardMessageId, maxSeconds, actions}, connect {url,
//   clientSecret}}. 409 with calls off or no minutes left today; 403 for an agent that doesn't
//   take calls.
// - GET …/calls/:id; POST …/:id/connected {providerCallId}; …/:id/transcript {turns} (merged by
//   id; answers the call); …/:id/work {request} (an action, and the caller's message that asks
//   for it, carrying `voice`); …/:id/end {reason, turns} {endReason, actions, durationSeconds}.
//   Once a call has ended, connected, transcript and work answer 409; end answers as it ended.
// - GET/PUT /api/agents/:id/voice {calls, voice, style}: those it's shared with read, managers
//   change.
// - POST /api/voice/realtime/calls: the fake service's SDP offer address (voiceService.ts).
// A call record: {id, status, purpose, agentId, connectedAt, durationSeconds, endReason,
// transcript, moreTurns, actions}; the chat's card message carries it as `voiceCall` (the last
// turns only) and is updated ("message.updated") whenever the call changes.
// Controls under /_control/voice (see control()).
import type { Controls } from "./control.ts";
import { HttpError, Layered, field, text, type Ctx, type Router } from "./http.ts";
import { serverAddress } from "./messages.ts";
import {
  canUseAgent,
  isRec,
  managesAgent,
  nowIso,
  person,
  requireSeesAgent,
  workspaceOf,
} from "./named.ts";
import type { Realtime } from "./realtime.ts";
import { conversationFor, inWorkspace, type InWorkspace } from "./rest.ts";
import { addMessage, newId, type ConversationRec, type MemberRec, type State } from "./state.ts";
import { capabilities } from "./views.ts";
import { VOICE_OFFER_PATH, VoiceService, type VoiceGrant } from "./voiceService.ts";

export type ActionStatus = "queued" | "approval" | "working" | "done" | "failed";

interface ActionRec {
  id: string;
  request: string;
  status: ActionStatus;
  result: string | null;
  error: string | null;
  messageId: string | null;
  finishedAt: string | null;
}

interface TurnRec {
  id: string;
  role: "caller" | "agent";
  text: string;
  at: string;
  speaker?: string;
}

export interface CallRec {
  id: string;
  workspaceId: string;
  memberId: string;
  purpose: "chat" | "setup" | "huddle";
  agentId: string | null;
  roomId: string | null;
  huddleId: string | null;
  /** Where work requests go as replies (a huddle's card); null posts them in the room. */
  threadId: string | null;
  cardMessageId: string | null;
  status: "connecting" | "live" | "ended";
  providerCallId: string | null;
  createdAt: string;
  connectedAt: string | null;
  endedAt: string | null;
  durationSeconds: number;
  endReason: string | null;
  maxSeconds: number;
  turns: TurnRec[];
  actions: ActionRec[];
}

interface VoiceStore {
  calls: CallRec[];
  settings: { maxCallMinutes: number; maxDailyMinutes: number; setupCalls: boolean };
  /** Member id → minutes counted as used besides their calls (set by the controls). */
  extraMinutes: Map<string, number>;
  agents: Map<string, { calls: boolean; voice: string; style: string }>;
  /** The status new work requests get. */
  workStatus: ActionStatus;
  /** Seconds from a listen to its renewal time. */
  renewSeconds: number;
  /** Transcript uploads are refused, so only the end can bring the turns. */
  transcriptsFail: boolean;
}

const stores = new WeakMap<State, VoiceStore>();

function storeOf(state: State): VoiceStore {
  let s = stores.get(state);
  if (!s) {
    s = {
      calls: [],
      settings: { maxCallMinutes: 15, maxDailyMinutes: 60, setupCalls: true },
      extraMinutes: new Map(),
      agents: new Map(),
      workStatus: "queued",
      renewSeconds: 50 * 60,
      transcriptsFail: false,
    };
    stores.set(state, s);
  }
  return s;
}

export const VOICES = [
  "marin",
  "cedar",
  "alloy",
  "ash",
  "ballad",
  "coral",
  "echo",
  "sage",
  "shimmer",
  "verse",
];
export const END_REASONS = [
  "hung_up",
  "time_limit",
  "daily_limit",
  "lost",
  "never_connected",
  "failed",
  "voice_off",
];
const ACTION_STATUSES: ActionStatus[] = ["queued", "approval", "working", "done", "failed"];
const STYLE_MAX = 600;
/** Turns a call card carries; older ones are counted in `moreTurns`. */
const CARD_TURNS = 40;
const TURN_MAX = 4_000;
const DAY_MS = 24 * 60 * 60_000;

const secondsSince = (iso: string, now = Date.now()) =>
  Math.max(0, Math.round((now - Date.parse(iso)) / 1000));

export class VoiceStandin {
  readonly service = new VoiceService();
  /** Told when a call ends, whoever ended it (huddles take their agent out). */
  onEnded: (call: CallRec) => void = () => undefined;

  constructor(
    private readonly controls: Controls,
    private readonly realtime: Realtime,
  ) {}

  private get state(): State {
    return this.controls.state;
  }

  private get x(): VoiceStore {
    return storeOf(this.state);
  }

  // ---- minutes ----

  /** Seconds of a member's calls in the last 24 hours, live ones up to now. */
  private usedSeconds(memberId: string): number {
    const now = Date.now();
    let used = (this.x.extraMinutes.get(memberId) ?? 0) * 60;
    for (const c of this.x.calls) {
      if (c.memberId !== memberId || !c.connectedAt) continue;
      if (c.status === "ended") {
        if (c.endedAt && now - Date.parse(c.endedAt) < DAY_MS) used += c.durationSeconds;
      } else used += secondsSince(c.connectedAt, now);
    }
    return used;
  }

  status(at: InWorkspace) {
    const { settings } = this.x;
    const used = this.usedSeconds(at.me.id);
    return {
      enabled: capabilities(this.state, at.ws).voice === true,
      ...settings,
      usedMinutes: Math.floor(used / 60),
      minutesLeft: Math.max(0, Math.floor((settings.maxDailyMinutes * 60 - used) / 60)),
    };
  }

  /** What a new call of this member may last: the per-call limit, or less what's left today. */
  private allowance(at: InWorkspace): number {
    const { settings } = this.x;
    const left = settings.maxDailyMinutes * 60 - this.usedSeconds(at.me.id);
    if (left <= 0) throw new HttpError(409, "You're out of today's call minutes.");
    return Math.min(settings.maxCallMinutes * 60, left);
  }

  private requireOn(at: InWorkspace): void {
    if (capabilities(this.state, at.ws).voice !== true) {
      throw new HttpError(409, "Voice calls are off in this workspace.");
    }
  }

  /** Connect data for one voice link through the fake service. */
  link(ctx: Ctx, grant: VoiceGrant) {
    return this.service.grant(serverAddress(ctx), grant);
  }

  renewAt(): string {
    return new Date(Date.now() + this.x.renewSeconds * 1000).toISOString();
  }

  // ---- records ----

  private newCall(
    at: InWorkspace,
    fields: Pick<CallRec, "purpose" | "agentId" | "roomId" | "huddleId" | "threadId">,
  ): CallRec {
    const call: CallRec = {
      id: newId(this.state, "call"),
      workspaceId: at.ws.id,
      memberId: at.me.id,
      ...fields,
      cardMessageId: null,
      status: "connecting",
      providerCallId: null,
      createdAt: nowIso(),
      connectedAt: null,
      endedAt: null,
      durationSeconds: 0,
      endReason: null,
      maxSeconds: this.allowance(at),
      turns: [],
      actions: [],
    };
    this.x.calls.push(call);
    return call;
  }

  /** The record as clients read it; a card carries only the last turns. */
  view(c: CallRec, card = false) {
    const turns = card ? c.turns.slice(-CARD_TURNS) : c.turns;
    return {
      id: c.id,
      status: c.status,
      purpose: c.purpose,
      agentId: c.agentId,
      connectedAt: c.connectedAt,
      durationSeconds:
        c.status === "ended" || !c.connectedAt ? c.durationSeconds : secondsSince(c.connectedAt),
      endReason: c.endReason,
      transcript: turns.map((t) => ({ ...t, final: true })),
      moreTurns: c.turns.length - turns.length,
      actions: c.actions.map((a) => ({ ...a })),
    };
  }

  private room(c: CallRec): ConversationRec | undefined {
    return this.state.conversations.find((r) => r.id === c.roomId);
  }

  /** The call card follows the call. */
  private changed(c: CallRec): void {
    const card = this.state.messages.find((m) => m.id === c.cardMessageId);
    const room = this.room(c);
    if (!card || !room) return;
    card.voiceCall = this.view(c, true);
    this.realtime.tell(room, { type: "message.updated", message: card });
  }

  /** The caller's own call in this workspace. */
  callOf(at: InWorkspace, id: string | undefined): CallRec {
    const c = this.x.calls.find(
      (x) => x.id === id && x.workspaceId === at.ws.id && x.memberId === at.me.id,
    );
    if (!c) throw new HttpError(404, "That call isn't here.");
    return c;
  }

  private requireOpen(c: CallRec): void {
    if (c.status === "ended") throw new HttpError(409, "That call is over.");
  }

  private mergeTurns(c: CallRec, given: unknown): void {
    if (given === undefined) return;
    if (!Array.isArray(given)) throw new HttpError(400, "turns is a list.");
    const turns = given.map((t) => {
      const id = isRec(t) && typeof t.id === "string" ? t.id.trim() : "";
      const role = isRec(t) ? t.role : undefined;
      if (!id || (role !== "caller" && role !== "agent") || typeof t.text !== "string") {
        throw new HttpError(400, "Each turn has an id, a role (caller or agent) and a text.");
      }
      const at = typeof t.at === "string" && !Number.isNaN(Date.parse(t.at)) ? t.at : nowIso();
      const turn: TurnRec = { id, role, text: t.text.trim().slice(0, TURN_MAX), at };
      if (typeof t.speaker === "string" && t.speaker) turn.speaker = t.speaker;
      return turn;
    });
    for (const turn of turns) {
      const i = c.turns.findIndex((x) => x.id === turn.id);
      if (i >= 0) c.turns[i] = turn;
      else c.turns.push(turn);
    }
    c.turns.sort((a, b) => a.at.localeCompare(b.at));
  }

  /** Ends a call (once); later calls answer as it ended. */
  end(c: CallRec, reason: string): void {
    if (c.status === "ended") return;
    c.status = "ended";
    c.endedAt = nowIso();
    c.endReason = reason;
    c.durationSeconds = c.connectedAt ? secondsSince(c.connectedAt) : 0;
    this.changed(c);
    this.onEnded(c);
  }

  /** A call of an agent a person added to a huddle: counted against that person's minutes. */
  startHuddleCall(
    ctx: Ctx,
    at: InWorkspace,
    fields: { agentId: string; roomId: string; huddleId: string; threadId: string },
  ) {
    const c = this.newCall(at, { purpose: "huddle", ...fields });
    return {
      call: { id: c.id, maxSeconds: c.maxSeconds, actions: [] },
      voice: this.link(ctx, {
        kind: "call",
        memberId: at.me.id,
        callId: c.id,
        huddleId: fields.huddleId,
      }),
    };
  }

  /** A huddle agent's call follows its adder into another huddle. */
  moveCall(id: string, to: Pick<CallRec, "roomId" | "huddleId" | "threadId">): void {
    const c = this.x.calls.find((x) => x.id === id);
    if (c) Object.assign(c, to);
  }

  endById(id: string, reason: string): void {
    const c = this.x.calls.find((x) => x.id === id);
    if (c) this.end(c, reason);
  }

  private agentVoice(agentId: string) {
    return { ...(this.x.agents.get(agentId) ?? { calls: true, voice: "", style: "" }) };
  }

  private work(c: CallRec, me: MemberRec, request: string): ActionRec {
    const room = this.room(c);
    if (!room || !c.agentId)
      throw new HttpError(400, "There's no agent to hand work to on this call.");
    const st = this.state;
    const parent = c.threadId ? st.messages.find((m) => m.id === c.threadId) : undefined;
    const message = addMessage(st, room, me, request, nowIso(), parent?.id ?? null);
    message.voice = { callId: c.id, ...(c.huddleId ? { huddleId: c.huddleId } : {}) };
    if (parent) {
      parent.replyCount += 1;
      parent.lastReplyAt = message.createdAt;
      parent.replyAuthorIds = [me.id, ...parent.replyAuthorIds.filter((id) => id !== me.id)].slice(
        0,
        3,
      );
      this.realtime.tell(room, { type: "message.updated", message: parent });
    }
    this.realtime.tell(room, { type: "message.created", message });
    const action: ActionRec = {
      id: newId(st, "act"),
      request,
      status: this.x.workStatus,
      result: null,
      error: null,
      messageId: message.id,
      finishedAt: null,
    };
    c.actions.push(action);
    return action;
  }

  api(below: Router): Router {
    const r = new Layered(below);
    const at = (ctx: Ctx) => inWorkspace(this.state, ctx);

    // The fake service reads its own body: an SDP offer, not JSON.
    r.on(
      "POST",
      VOICE_OFFER_PATH,
      async (ctx) => {
        const chunks: Buffer[] = [];
        let size = 0;
        for await (const chunk of ctx.req) {
          size += (chunk as Buffer).length;
          if (size > 256 * 1024) throw new HttpError(413, "That offer is too big.");
          chunks.push(chunk as Buffer);
        }
        return this.service.offer(ctx, Buffer.concat(chunks).toString("utf8"));
      },
      { ownBody: true },
    );

    r.on("GET", "/api/voice", (ctx) => this.status(at(ctx)));

    r.on("POST", "/api/voice/calls", (ctx) => {
      const here = at(ctx);
      this.requireOn(here);
      const purpose = text(ctx.body, "purpose");
      if (purpose === "setup") {
        if (!this.x.settings.setupCalls)
          throw new HttpError(409, "Setup calls are off in this workspace.");
        const c = this.newCall(here, {
          purpose: "setup",
          agentId: null,
          roomId: null,
          huddleId: null,
          threadId: null,
        });
        return this.started(ctx, here, c);
      }
      if (purpose !== "chat") throw new HttpError(400, "purpose is chat or setup.");
      const room = conversationFor(this.state, here, text(ctx.body, "roomId"));
      const agent = this.chatAgent(room, here.me);
      if (!canUseAgent(agent, here.me)) {
        throw new HttpError(403, `${agent.displayName} isn't shared with you.`);
      }
      if (!this.agentVoice(agent.id).calls) {
        throw new HttpError(403, `${agent.displayName} doesn't take calls.`);
      }
      const c = this.newCall(here, {
        purpose: "chat",
        agentId: agent.id,
        roomId: room.id,
        huddleId: null,
        threadId: null,
      });
      const card = addMessage(this.state, room, agent, `Call with ${agent.displayName}`);
      c.cardMessageId = card.id;
      card.voiceCall = this.view(c, true);
      this.realtime.tell(room, { type: "message.created", message: card });
      return this.started(ctx, here, c);
    });

    r.on("GET", "/api/voice/calls/:id", (ctx) => this.view(this.callOf(at(ctx), ctx.params.id)));

    r.on("POST", "/api/voice/calls/:id/connected", (ctx) => {
      const c = this.callOf(at(ctx), ctx.params.id);
      this.requireOpen(c);
      const provider = text(ctx.body, "providerCallId").trim();
      if (!provider) throw new HttpError(400, "Send the voice service's call id.");
      c.providerCallId = provider;
      if (c.status === "connecting") {
        c.status = "live";
        c.connectedAt = nowIso();
      }
      this.changed(c);
      return {};
    });

    r.on("POST", "/api/voice/calls/:id/transcript", (ctx) => {
      const c = this.callOf(at(ctx), ctx.params.id);
      this.requireOpen(c);
      if (this.x.transcriptsFail) throw new HttpError(503, "The transcript can't be saved now.");
      this.mergeTurns(c, field(ctx.body, "turns") ?? []);
      this.changed(c);
      return this.view(c);
    });

    r.on("POST", "/api/voice/calls/:id/work", (ctx) => {
      const here = at(ctx);
      const c = this.callOf(here, ctx.params.id);
      this.requireOpen(c);
      const request = text(ctx.body, "request").trim();
      if (!request) throw new HttpError(400, "Say what to ask it.");
      const action = this.work(c, here.me, request.slice(0, TURN_MAX));
      this.changed(c);
      return { ...action };
    });

    r.on("POST", "/api/voice/calls/:id/end", (ctx) => {
      const c = this.callOf(at(ctx), ctx.params.id);
      const reason = text(ctx.body, "reason") || "hung_up";
      if (!END_REASONS.includes(reason))
        throw new HttpError(400, `${reason} isn't a reason a call ends for.`);
      if (c.status !== "ended") {
        this.mergeTurns(c, field(ctx.body, "turns"));
        this.end(c, reason);
      }
      return {
        endReason: c.endReason,
        actions: c.actions.map((a) => ({ ...a })),
        durationSeconds: c.durationSeconds,
      };
    });

    const agentFor = (ctx: Ctx) => {
      const here = at(ctx);
      const agent = this.state.members.find(
        (m) =>
          m.id === ctx.params.id &&
          m.workspaceId === here.ws.id &&
          m.kind === "agent" &&
          !m.removedAt,
      );
      if (!agent) throw new HttpError(404, "That agent isn't here.");
      requireSeesAgent(agent, here.me);
      return { here, agent };
    };

    r.on("GET", "/api/agents/:id/voice", (ctx) => this.agentVoice(agentFor(ctx).agent.id));

    r.on("PUT", "/api/agents/:id/voice", (ctx) => {
      const { here, agent } = agentFor(ctx);
      if (!managesAgent(agent, here.me)) {
        throw new HttpError(403, `Only whoever manages ${agent.displayName} can change these.`);
      }
      const calls = field(ctx.body, "calls");
      const voice = field(ctx.body, "voice");
      const style = field(ctx.body, "style");
      if (typeof calls !== "boolean") throw new HttpError(400, "calls is true or false.");
      if (typeof voice !== "string" || (voice !== "" && !VOICES.includes(voice))) {
        throw new HttpError(400, `Pick one of the voices: ${VOICES.join(", ")}.`);
      }
      if (typeof style !== "string") throw new HttpError(400, "style is a text.");
      if (style.trim().length > STYLE_MAX) {
        throw new HttpError(400, "How it talks on calls is up to 600 characters.");
      }
      const saved = { calls, voice, style: style.trim() };
      this.x.agents.set(agent.id, saved);
      return { ...saved };
    });

    return r;
  }

  private started(ctx: Ctx, here: InWorkspace, c: CallRec) {
    return {
      call: { id: c.id, cardMessageId: c.cardMessageId, maxSeconds: c.maxSeconds, actions: [] },
      connect: this.link(ctx, { kind: "call", memberId: here.me.id, callId: c.id, huddleId: null }),
    };
  }

  /** The agent of the caller's private chat with it. */
  private chatAgent(room: ConversationRec, me: MemberRec): MemberRec {
    const others = room.memberIds.filter((id) => id !== me.id);
    const agent = this.state.members.find((m) => m.id === others[0] && m.kind === "agent");
    if (
      (room.kind !== "agent" && room.kind !== "dm") ||
      !room.memberIds.includes(me.id) ||
      others.length !== 1 ||
      !agent
    ) {
      throw new HttpError(400, "Calls are made from a private chat with an agent.");
    }
    return agent;
  }

  control(below: Router): Router {
    const r = new Layered(below);
    const base = "/_control/voice";
    const call = (id: string | undefined) => {
      const c = this.x.calls.find((x) => x.id === id);
      if (!c) throw new HttpError(404, `No call ${String(id)}.`);
      return c;
    };
    const sessionOf = (body: unknown) => text(body, "session") || null;

    r.on("POST", "/_control/reset", async (ctx) => {
      await this.service.reset();
      return below.match("POST", "/_control/reset")!.handler(ctx);
    });

    // Everything: the settings, every call (with its caller and provider id) and the service's
    // sessions with what they received and played.
    r.on("GET", base, () => ({
      settings: { ...this.x.settings },
      workStatus: this.x.workStatus,
      renewSeconds: this.x.renewSeconds,
      transcriptsFail: this.x.transcriptsFail,
      calls: this.x.calls.map((c) => ({
        ...this.view(c),
        memberId: c.memberId,
        roomId: c.roomId,
        huddleId: c.huddleId,
        cardMessageId: c.cardMessageId,
        providerCallId: c.providerCallId,
        maxSeconds: c.maxSeconds,
      })),
      ...this.service.summary(),
    }));

    // {maxCallMinutes?, maxDailyMinutes?, setupCalls?, workStatus?, renewSeconds?,
    // transcriptsFail?}
    r.on("PUT", `${base}/settings`, ({ body }) => {
      const s = this.x.settings;
      for (const key of ["maxCallMinutes", "maxDailyMinutes"] as const) {
        const v = field(body, key);
        if (v === undefined) continue;
        if (typeof v !== "number" || !Number.isInteger(v) || v <= 0) {
          throw new HttpError(400, `${key} is a whole number of minutes.`);
        }
        s[key] = v;
      }
      const setup = field(body, "setupCalls");
      if (typeof setup === "boolean") s.setupCalls = setup;
      const work = field(body, "workStatus");
      if (work !== undefined) {
        if (!ACTION_STATUSES.includes(work as ActionStatus)) {
          throw new HttpError(400, `workStatus is one of ${ACTION_STATUSES.join(", ")}.`);
        }
        this.x.workStatus = work as ActionStatus;
      }
      const renew = field(body, "renewSeconds");
      if (renew !== undefined) {
        if (typeof renew !== "number" || renew < 0)
          throw new HttpError(400, "renewSeconds is a number.");
        this.x.renewSeconds = renew;
      }
      const fail = field(body, "transcriptsFail");
      if (typeof fail === "boolean") this.x.transcriptsFail = fail;
      return {
        ...s,
        workStatus: this.x.workStatus,
        renewSeconds: this.x.renewSeconds,
        transcriptsFail: this.x.transcriptsFail,
      };
    });

    // {workspaceId?, member, minutes}: minutes counted as used today besides their calls.
    r.on("PUT", `${base}/used`, ({ body }) => {
      const member = person(this.state, workspaceOf(this.state, body), field(body, "member"));
      const minutes = field(body, "minutes");
      if (typeof minutes !== "number" || minutes < 0)
        throw new HttpError(400, "minutes is a number.");
      this.x.extraMinutes.set(member.id, minutes);
      return { memberId: member.id, minutes };
    });

    // {status, result?, error?}: the agent's work moves on; the call card follows.
    r.on("POST", `${base}/calls/:id/actions/:actionId`, (ctx) => {
      const c = call(ctx.params.id);
      const action = c.actions.find((a) => a.id === ctx.params.actionId);
      if (!action) throw new HttpError(404, `No action ${ctx.params.actionId}.`);
      const status = field(ctx.body, "status") as ActionStatus;
      if (!ACTION_STATUSES.includes(status)) {
        throw new HttpError(400, `status is one of ${ACTION_STATUSES.join(", ")}.`);
      }
      action.status = status;
      const result = field(ctx.body, "result");
      const error = field(ctx.body, "error");
      if (typeof result === "string") action.result = result;
      if (typeof error === "string") action.error = error;
      action.finishedAt = status === "done" || status === "failed" ? nowIso() : null;
      this.changed(c);
      return { ...action };
    });

    // {reason?}: the server ends the call (calls switched off, minutes run out...).
    r.on("POST", `${base}/calls/:id/end`, (ctx) => {
      const c = call(ctx.params.id);
      const reason = text(ctx.body, "reason") || "hung_up";
      if (!END_REASONS.includes(reason)) throw new HttpError(400, `${reason} isn't an end reason.`);
      this.end(c, reason);
      return this.view(c);
    });

    // {session?, events}: the service sends these events (to the newest open session, or, with
    // none open, to the next one once its channel opens).
    r.on("POST", `${base}/play`, ({ body }) => {
      const events = field(body, "events");
      if (!Array.isArray(events) || !events.every(isRec)) {
        throw new HttpError(400, "events is a list of event objects.");
      }
      return this.service.play(sessionOf(body), events);
    });

    // {session?}: the service closes the data channel (the call ends from its side).
    r.on("POST", `${base}/close-channel`, ({ body }) => this.service.closeChannel(sessionOf(body)));

    // {session?}: the service's peer connection is cut (a lost connection).
    r.on("POST", `${base}/drop`, ({ body }) => this.service.drop(sessionOf(body)));

    return r;
  }
}
