// Stand-ins: each person's one premade agent (job "stand_in") that replies for them while they
// are away. Only its person may know it: GET /api/members, the realtime member events and
// mentions leave it out for everyone else (views.ts `seenBy`, realtime.ts, runs.ts).
//
// REST (every route but /mine and /api/away answers 404 for a stand-in that isn't the viewer's):
// - GET /api/stand-ins/mine: {agentId} of the viewer's stand-in, or {}.
// - POST /api/stand-ins {gatewayId, defaults (plan), period?: {startsAt, endsAt, ...plan}}: makes
//   the agent ("{first}'s stand-in", owned by the viewer, shared with nobody) and answers
//   {member}. 409 "You already have a stand-in."; 400 "Pick one of your computers: it runs
//   there." and the plan's and times' checks below.
// - GET /api/stand-ins/:agentId: {agentId, enabled, useAlwaysOn, defaults, periods, gatewayReady,
//   waiting, computersOnline, alwaysOn?}. A period is {id, startsAt, endsAt, endedAt, active,
//   replies, ...plan}: `active` while now is within it and it wasn't ended; `endedAt` once it
//   ended (early: when ended; else its end). `alwaysOn` ({enabled, computer: {name, online}})
//   only when the person has an always-on computer other than the stand-in's own.
// - PUT /api/stand-ins/:agentId, exactly one of {enabled}, {useAlwaysOn}, {defaults}: the record.
// - POST /api/stand-ins/:agentId/periods {startsAt, endsAt, ...plan}: {period}. PATCH
//   …/periods/:periodId with the same fields (those left out stay): {period}; 409 once ended.
// - POST …/periods/:periodId/end: {removed: true} for a time that hadn't started (it's deleted);
//   else it ends now, {removed: false}, and its summary goes to the person's chat with it.
// - POST /api/away {until, note}: {period} from now until then on the defaults (the note, when
//   given, as its away note), or {period: null} without a stand-in that's on; 404 while the
//   control below says the server lacks it.
// - POST /api/stand-ins/preview {body, place, roomId, asker, agentId | gatewayId + plan}: a
//   preview {reasons, error, reply, awayNote, notes, heldBack, ranOn}: the next scripted one,
//   else a Markdown reply naming the asker, run on the stand-in's computer (another of the
//   person's that's on, else the always-on one); with none on, the away note instead.
// Plan checks (400): "mode is away, always or unanswered.", "waitMinutes is a whole number of
// minutes.", "Pick at least one place it replies for you.", "Keep what it should know under
// 4,000 characters.", "Keep the away note under 600 characters."; times: "It has to end after
// it starts.", "Pick an end that hasn't passed yet.".
//
// Controls:
// - POST /_control/work-seed {workspaceId?}: clears stand-ins (their agents are removed),
//   periods, to-dos, follows, catch-up defaults, chat models, private-answer runs and the
//   commands' call log; the away route is back. Answers {workspaceId, people: {mira, tomas,
//   nelka}, agents: {scout, quill}, rooms: {general, design, random}, dms: {miraTomas},
//   gateways: {[name]: id}} (Atlas; a name is missing when the seed that makes it didn't run).
// - PUT /_control/stand-ins/:agentId {computersOnline?, waiting?, gatewayReady?}: what the
//   record says over what the server works out (null goes back to that); answers the record.
// - POST /_control/stand-ins/:agentId/periods {startsAt, endsAt, endedAt?, replies?, ...plan}:
//   adds a time as given, past or ended early too; answers the record.
// - POST /_control/stand-ins/preview {reasons?, error?, reply?, awayNote?, notes?, heldBack?,
//   ranOn?}: the next preview's answer (queued, first in first out); {queued}.
// - PUT /_control/commands/stand-in {email, standIn: "on" | "off" | "none", agentId?}: as
//   "/away"'s tests have it (any agent may stand in there); GET /_control/commands/stand-ins
//   lists every person's. PUT /_control/commands/away {available} is commands.ts's.
import { PORTRAITS, agentOf, forgetAgents, onAgentsForgotten } from "./agentAdmin.ts";
import { agentWrites, resetChatModels } from "./agentChats.ts";
import { premadeJobSettings, suggestedHandle, takenHandles } from "./agentSettings.ts";
import { commandCall, commandsAway, resetCommandWork } from "./commands.ts";
import type { Controls } from "./control.ts";
import { resetFollows } from "./follows.ts";
import { HttpError, Layered, field, text, type Ctx, type Router } from "./http.ts";
import { agentNamed, firstName, isRec, nowIso, person, workspaceOf } from "./named.ts";
import type { Realtime } from "./realtime.ts";
import { conversationFor, inWorkspace, type InWorkspace } from "./rest.ts";
import { addAgent, newId, type MemberRec, type State } from "./state.ts";
import { isStandIn, memberView } from "./views.ts";

type Rec = Record<string, unknown>;

export const MODES = ["away", "always", "unanswered"];
export const PLACES = ["room_mentions", "dms", "group_dms", "threads"];
const INSTRUCTIONS_MAX = 4000;
const AWAY_NOTE_MAX = 600;
const NOTE_MAX = 100;
const BODY_MAX = 4000;
const WAIT_MAX = 7 * 24 * 60;

export interface Plan {
  mode: string;
  waitMinutes: number;
  places: string[];
  instructions: string;
  awayNote: string;
}

interface Period extends Plan {
  id: string;
  startsAt: string;
  endsAt: string;
  /** Set when it was ended before its end. */
  endedAt: string | null;
  replies: number;
}

interface StandIn {
  agentId: string;
  personId: string;
  enabled: boolean;
  useAlwaysOn: boolean;
  defaults: Plan;
  periods: Period[];
  /** Set by the control over what the server works out; null: worked out. */
  computersOnline: number | null;
  waiting: number;
  gatewayReady: boolean | null;
}

interface Store {
  /** Person (member id) → their stand-in. */
  byPerson: Map<string, StandIn>;
  /** Scripted answers of the coming previews. */
  previews: Rec[];
}

const stores = new WeakMap<State, Store>();

function storeOf(state: State): Store {
  let s = stores.get(state);
  if (!s) {
    s = { byPerson: new Map(), previews: [] };
    stores.set(state, s);
  }
  return s;
}

/** The stand-in agent a control names, in the workspace its body names; 404 for any other agent. */
function namedStandIn(state: State, body: unknown, name: unknown) {
  const agent = agentNamed(state, workspaceOf(state, body), name);
  const standIn = [...storeOf(state).byPerson.values()].find((x) => x.agentId === agent.id);
  if (!standIn) throw new HttpError(404, `${agent.displayName} isn't anyone's stand-in.`);
  return { agent, standIn };
}

// A removed agent stops being anyone's stand-in.
onAgentsForgotten((state, ids) => {
  const s = stores.get(state);
  if (!s) return;
  for (const [personId, standIn] of s.byPerson) {
    if (ids.has(standIn.agentId)) s.byPerson.delete(personId);
  }
});

export const newPlan = (): Plan => ({
  mode: "away",
  waitMinutes: 30,
  places: [...PLACES],
  instructions: "",
  awayNote: "",
});

/** A plan from a body, over `base` for the fields it leaves out; 400 for a bad one. */
export function checkedPlan(value: unknown, base: Plan = newPlan()): Plan {
  const b = isRec(value) ? value : {};
  const mode = b.mode === undefined ? base.mode : b.mode;
  if (typeof mode !== "string" || !MODES.includes(mode)) {
    throw new HttpError(400, "mode is away, always or unanswered.");
  }
  const wait = b.waitMinutes === undefined ? base.waitMinutes : b.waitMinutes;
  if (typeof wait !== "number" || !Number.isInteger(wait) || wait < 1 || wait > WAIT_MAX) {
    throw new HttpError(400, "waitMinutes is a whole number of minutes.");
  }
  const given = b.places === undefined ? base.places : b.places;
  if (!Array.isArray(given) || given.some((p) => typeof p !== "string" || !PLACES.includes(p))) {
    throw new HttpError(400, `places are some of ${PLACES.join(", ")}.`);
  }
  const places = [...new Set(given as string[])];
  if (!places.length) throw new HttpError(400, "Pick at least one place it replies for you.");
  const words = (name: "instructions" | "awayNote") => {
    const v = b[name] === undefined ? base[name] : b[name];
    if (typeof v !== "string") throw new HttpError(400, `${name} is text.`);
    return v;
  };
  const instructions = words("instructions");
  if ([...instructions].length > INSTRUCTIONS_MAX) {
    throw new HttpError(400, "Keep what it should know under 4,000 characters.");
  }
  const awayNote = words("awayNote");
  if ([...awayNote].length > AWAY_NOTE_MAX) {
    throw new HttpError(400, "Keep the away note under 600 characters.");
  }
  return { mode, waitMinutes: wait, places, instructions, awayNote };
}

function timeOf(value: unknown, name: string): string {
  const at = typeof value === "string" ? Date.parse(value) : NaN;
  if (!Number.isFinite(at)) throw new HttpError(400, `${name} must be a time.`);
  return new Date(at).toISOString();
}

/** A time's start and end from a body, over `base`; 400 unless it ends after it starts, ahead. */
function checkedTimes(b: Rec, base?: { startsAt: string; endsAt: string }) {
  const startsAt =
    b.startsAt === undefined && base ? base.startsAt : timeOf(b.startsAt, "startsAt");
  const endsAt = b.endsAt === undefined && base ? base.endsAt : timeOf(b.endsAt, "endsAt");
  if (Date.parse(endsAt) <= Date.parse(startsAt)) {
    throw new HttpError(400, "It has to end after it starts.");
  }
  if (Date.parse(endsAt) <= Date.now()) {
    throw new HttpError(400, "Pick an end that hasn't passed yet.");
  }
  return { startsAt, endsAt };
}

const planOf = (p: Plan): Plan => ({
  mode: p.mode,
  waitMinutes: p.waitMinutes,
  places: [...p.places],
  instructions: p.instructions,
  awayNote: p.awayNote,
});

function periodView(p: Period, now = Date.now()) {
  const over = p.endedAt !== null || Date.parse(p.endsAt) <= now;
  return {
    id: p.id,
    startsAt: p.startsAt,
    endsAt: p.endsAt,
    endedAt: p.endedAt ?? (over ? p.endsAt : null),
    active: !over && Date.parse(p.startsAt) <= now,
    replies: p.replies,
    ...planOf(p),
  };
}

/** "Mon, Oct 27, 9:00 AM" where the person is. */
function whenFor(iso: string, timeZone: string): string {
  const options: Intl.DateTimeFormatOptions = {
    weekday: "short",
    month: "short",
    day: "numeric",
    hour: "numeric",
    minute: "2-digit",
  };
  try {
    return new Date(iso).toLocaleString("en-US", { ...options, timeZone: timeZone || "UTC" });
  } catch {
    return new Date(iso).toLocaleString("en-US", { ...options, timeZone: "UTC" });
  }
}

const isOver = (p: Period) => p.endedAt !== null || Date.parse(p.endsAt) <= Date.now();

/** The person's computers in the stand-in's workspace. */
function computersOf(state: State, standIn: StandIn, agent: MemberRec) {
  return state.gateways.filter(
    (g) => g.workspaceId === agent.workspaceId && g.ownerMemberId === standIn.personId,
  );
}

function recordOf(state: State, standIn: StandIn, agent: MemberRec) {
  const own = state.gateways.find((g) => g.id === agent.agent?.gatewayId);
  const theirs = computersOf(state, standIn, agent);
  const spare = theirs.find((g) => g.alwaysOn && g.id !== own?.id);
  return {
    agentId: standIn.agentId,
    enabled: standIn.enabled,
    useAlwaysOn: standIn.useAlwaysOn,
    defaults: planOf(standIn.defaults),
    periods: standIn.periods.map((p) => periodView(p)),
    gatewayReady: standIn.gatewayReady ?? (!!own && own.info?.standIn !== false),
    waiting: standIn.waiting,
    computersOnline: standIn.computersOnline ?? theirs.filter((g) => g.online).length,
    ...(spare
      ? {
          alwaysOn: {
            enabled: standIn.useAlwaysOn,
            computer: { name: spare.name, online: spare.online },
          },
        }
      : {}),
  };
}

/** The viewer's stand-in while its agent is still there. */
function mineOf(state: State, at: InWorkspace): StandIn | null {
  const s = storeOf(state);
  const standIn = s.byPerson.get(at.me.id);
  if (!standIn) return null;
  const agent = state.members.find((m) => m.id === standIn.agentId);
  if (!agent || agent.removedAt) {
    s.byPerson.delete(at.me.id);
    return null;
  }
  return standIn;
}

/** The viewer's own stand-in by its agent id; 404 for anyone else's (they can't know of it). */
function ownStandIn(state: State, ctx: Ctx) {
  const at = inWorkspace(state, ctx);
  const standIn = mineOf(state, at);
  if (!standIn || standIn.agentId !== ctx.params.agentId) {
    throw new HttpError(404, "That stand-in isn't yours.");
  }
  const agent = agentOf(state, at, standIn.agentId);
  return { at, standIn, agent };
}

/** A computer of the viewer's in this workspace; 400 otherwise. */
function ownComputer(state: State, at: InWorkspace, id: unknown) {
  const g = state.gateways.find(
    (x) => x.id === id && x.workspaceId === at.ws.id && x.ownerMemberId === at.me.id,
  );
  if (!g) throw new HttpError(400, "Pick one of your computers: it runs there.");
  return g;
}

function newPeriod(state: State, times: { startsAt: string; endsAt: string }, plan: Plan): Period {
  return { id: newId(state, "period"), ...times, endedAt: null, replies: 0, ...planOf(plan) };
}

const PLACE_WORDS: Record<string, string> = {
  room_mentions: "mentions in rooms",
  dms: "direct messages to you",
  group_dms: "group DMs",
  threads: "threads you're in",
};

/** Removes a stand-in's agent as removing any agent does, telling only its person. */
function removeAgent(state: State, realtime: Realtime | undefined, agent: MemberRec) {
  if (agent.removedAt) return;
  Object.assign(agent, { removedAt: nowIso(), hidden: true });
  for (const c of state.conversations) c.memberIds = c.memberIds.filter((x) => x !== agent.id);
  realtime?.broadcast(agent.workspaceId, { type: "member.removed", memberId: agent.id });
}

/** The socket hub the API side was given, for the controls (which aren't given one). */
const hubs = new WeakMap<Controls, Realtime>();

export function standInsApi(controls: Controls, realtime: Realtime, below: Router): Router {
  hubs.set(controls, realtime);
  const r = new Layered(below);
  const st = (): State => controls.state;

  r.on("GET", "/api/stand-ins/mine", (ctx) => {
    const standIn = mineOf(st(), inWorkspace(st(), ctx));
    return standIn ? { agentId: standIn.agentId } : {};
  });

  r.on("POST", "/api/stand-ins", (ctx) => {
    const state = st();
    const at = inWorkspace(state, ctx);
    if (mineOf(state, at)) throw new HttpError(409, "You already have a stand-in.");
    const b = isRec(ctx.body) ? ctx.body : {};
    const g = ownComputer(state, at, b.gatewayId);
    const defaults = checkedPlan(b.defaults);
    let period: Period | null = null;
    if (b.period !== undefined && b.period !== null) {
      if (!isRec(b.period)) throw new HttpError(400, "period is {startsAt, endsAt} and a plan.");
      period = newPeriod(state, checkedTimes(b.period), checkedPlan(b.period, defaults));
    }
    const first = firstName(at.me);
    const portraitId = PORTRAITS[Math.floor(Math.random() * PORTRAITS.length)]!;
    const agent = addAgent(state, at.ws, `${first}'s stand-in`, at.me, "claude-code", portraitId);
    agent.handle = suggestedHandle(`${first}-stand-in`, takenHandles(state, at.ws, agent.id));
    // No tools and nothing from its person's setup; shared with nobody.
    Object.assign(agent.agent!, premadeJobSettings("stand_in", "Stand-in", g.id), {
      shareMode: "people",
      shares: [],
    });
    storeOf(state).byPerson.set(at.me.id, {
      agentId: agent.id,
      personId: at.me.id,
      enabled: true,
      useAlwaysOn: false,
      defaults,
      periods: period ? [period] : [],
      computersOnline: null,
      waiting: 0,
      gatewayReady: null,
    });
    realtime.broadcast(at.ws.id, { type: "member.updated", member: memberView(agent) });
    return { member: memberView(agent) };
  });

  r.on("POST", "/api/stand-ins/preview", (ctx) => {
    const state = st();
    const at = inWorkspace(state, ctx);
    const b = isRec(ctx.body) ? ctx.body : {};
    const body = text(b, "body").trim();
    if (!body) throw new HttpError(400, "Write a message to try it with.");
    if ([...body].length > BODY_MAX)
      throw new HttpError(400, "Keep the message under 4,000 characters.");
    const place = text(b, "place");
    if (!PLACES.includes(place)) throw new HttpError(400, `place is one of ${PLACES.join(", ")}.`);
    const roomId = text(b, "roomId");
    if (roomId) conversationFor(state, at, roomId);
    const asker = text(b, "asker").trim() || "A colleague";

    let plan: Plan;
    let active: Period | undefined;
    let own: string | null = null;
    let enabled = true;
    let online: number;
    let spare: { name: string; online: boolean } | null = null;
    if (b.agentId !== undefined && b.agentId !== null) {
      const standIn = mineOf(state, at);
      if (!standIn || standIn.agentId !== b.agentId) {
        throw new HttpError(404, "That stand-in isn't yours.");
      }
      const agent = agentOf(state, at, standIn.agentId);
      active = standIn.periods.find((p) => periodView(p).active);
      plan = active ?? standIn.defaults;
      own = typeof agent.agent?.gatewayId === "string" ? agent.agent.gatewayId : null;
      enabled = standIn.enabled;
      const record = recordOf(state, standIn, agent);
      online = record.computersOnline;
      spare = standIn.useAlwaysOn && record.alwaysOn ? record.alwaysOn.computer : null;
    } else {
      own = ownComputer(state, at, b.gatewayId).id;
      plan = checkedPlan(b.plan);
      online = state.gateways.filter(
        (g) => g.workspaceId === at.ws.id && g.ownerMemberId === at.me.id && g.online,
      ).length;
    }
    const scripted = storeOf(state).previews.shift();
    if (scripted) {
      return {
        reasons: [],
        error: null,
        reply: null,
        awayNote: null,
        notes: [],
        heldBack: false,
        ranOn: null,
        ...scripted,
      };
    }
    const first = firstName(at.me);
    const reasons: string[] = [];
    if (!enabled) reasons.push("It's switched off, so it stands in nowhere.");
    if (!plan.places.includes(place)) {
      reasons.push(`It doesn't reply to ${PLACE_WORDS[place]} in this plan.`);
    }
    const mine = state.gateways.filter(
      (g) => g.workspaceId === at.ws.id && g.ownerMemberId === at.me.id,
    );
    const ownComputerOn = mine.find((g) => g.id === own && g.online);
    const runsOn = ownComputerOn ?? mine.find((g) => g.online) ?? null;
    if (online === 0 && !spare?.online) {
      const until = active ? ` until ${whenFor(active.endsAt, at.me.timeZone)}` : "";
      const note = plan.awayNote.trim() || `${first} is away${until}.`;
      return {
        reasons,
        error: null,
        reply: null,
        awayNote: note,
        notes: ["None of your computers is on, so it would post your away note now."],
        heldBack: false,
        ranOn: null,
      };
    }
    const hello = asker === "A colleague" ? "Hi there" : `Hi ${asker}`;
    return {
      reasons,
      error: null,
      reply: `${hello}! ${first} is away right now, so I'm replying for them.\n\n**${first} will see your message** when they're back. For anything urgent, ask someone else on the team.`,
      awayNote: null,
      notes: [],
      heldBack: false,
      ranOn: runsOn?.name ?? (spare?.online ? spare.name : null),
    };
  });

  r.on("GET", "/api/stand-ins/:agentId", (ctx) => {
    const { standIn, agent } = ownStandIn(st(), ctx);
    return recordOf(st(), standIn, agent);
  });

  r.on("PUT", "/api/stand-ins/:agentId", (ctx) => {
    const state = st();
    const { standIn, agent } = ownStandIn(state, ctx);
    const b = isRec(ctx.body) ? ctx.body : {};
    const keys = Object.keys(b);
    if (keys.length !== 1 || !["enabled", "useAlwaysOn", "defaults"].includes(keys[0]!)) {
      throw new HttpError(400, "Send one of {enabled}, {useAlwaysOn} or {defaults}.");
    }
    if ("defaults" in b) standIn.defaults = checkedPlan(b.defaults);
    else {
      const name = keys[0] as "enabled" | "useAlwaysOn";
      if (typeof b[name] !== "boolean") throw new HttpError(400, `${name} is true or false.`);
      if (name === "useAlwaysOn" && !recordOf(state, standIn, agent).alwaysOn) {
        throw new HttpError(409, "None of your other computers is always on.");
      }
      standIn[name] = b[name] as boolean;
    }
    return recordOf(state, standIn, agent);
  });

  r.on("POST", "/api/stand-ins/:agentId/periods", (ctx) => {
    const state = st();
    const { standIn } = ownStandIn(state, ctx);
    const b = isRec(ctx.body) ? ctx.body : {};
    const period = newPeriod(state, checkedTimes(b), checkedPlan(b, standIn.defaults));
    standIn.periods.push(period);
    return { period: periodView(period) };
  });

  r.on("PATCH", "/api/stand-ins/:agentId/periods/:periodId", (ctx) => {
    const state = st();
    const { standIn } = ownStandIn(state, ctx);
    const period = standIn.periods.find((p) => p.id === ctx.params.periodId);
    if (!period) throw new HttpError(404, "That time isn't here any more.");
    if (isOver(period)) throw new HttpError(409, "That time has ended.");
    const b = isRec(ctx.body) ? ctx.body : {};
    const times = checkedTimes(b, period);
    const plan = checkedPlan(b, period);
    Object.assign(period, times, plan);
    return { period: periodView(period) };
  });

  r.on("POST", "/api/stand-ins/:agentId/periods/:periodId/end", (ctx) => {
    const state = st();
    const { at, standIn, agent } = ownStandIn(state, ctx);
    const period = standIn.periods.find((p) => p.id === ctx.params.periodId);
    if (!period) throw new HttpError(404, "That time isn't here any more.");
    if (isOver(period)) throw new HttpError(409, "That time has already ended.");
    commandCall(state, "end-period", at.me.id, { periodId: period.id });
    // A time that hasn't started yet is deleted rather than ended.
    if (Date.parse(period.startsAt) > Date.now()) {
      standIn.periods = standIn.periods.filter((p) => p !== period);
      return { removed: true };
    }
    period.endedAt = nowIso();
    // Its summary goes to the person's chat with it.
    const times = period.replies === 1 ? "once" : `${period.replies} times`;
    agentWrites(
      state,
      realtime,
      at,
      agent,
      `I've stopped standing in for you. I replied ${period.replies ? times : "to nobody"} this time, and nothing is waiting for you.`,
    );
    return { removed: false };
  });

  r.on("POST", "/api/away", (ctx) => {
    const state = st();
    const at = inWorkspace(state, ctx);
    if (!commandsAway(state)) throw new HttpError(404, "Not found.");
    const untilAt =
      typeof field(ctx.body, "until") === "string" ? Date.parse(text(ctx.body, "until")) : NaN;
    if (!Number.isFinite(untilAt) || untilAt <= Date.now()) {
      throw new HttpError(400, "That's already passed. Pick a time ahead.");
    }
    const note = text(ctx.body, "note").trim();
    if ([...note].length > NOTE_MAX)
      throw new HttpError(400, "Keep the note under 100 characters.");
    commandCall(state, "away", at.me.id, ctx.body);
    const standIn = mineOf(state, at);
    if (!standIn?.enabled) return { period: null };
    const plan = note ? { ...standIn.defaults, awayNote: note } : standIn.defaults;
    const period = newPeriod(
      state,
      { startsAt: nowIso(), endsAt: new Date(untilAt).toISOString() },
      plan,
    );
    standIn.periods.push(period);
    return { period: { ...periodView(period), agentId: standIn.agentId } };
  });

  return r;
}

export function standInsControl(controls: Controls, below: Router): Router {
  const r = new Layered(below);
  const st = (): State => controls.state;

  r.on("POST", "/_control/work-seed", ({ body }) => {
    const state = st();
    const ws = workspaceOf(state, body);
    const s = storeOf(state);
    const gone = new Set<string>();
    for (const standIn of s.byPerson.values()) {
      const agent = state.members.find((m) => m.id === standIn.agentId);
      if (agent && isStandIn(agent)) gone.add(agent.id);
    }
    // Stand-in agents made by hand (a control, a test) go too.
    for (const m of state.members) if (isStandIn(m) && !m.removedAt) gone.add(m.id);
    for (const id of gone)
      removeAgent(
        state,
        hubs.get(controls),
        state.members.find((m) => m.id === id)!,
      );
    if (gone.size) forgetAgents(state, gone);
    s.byPerson.clear();
    s.previews.length = 0;
    resetCommandWork(state);
    resetChatModels(state);
    resetFollows(state);
    const find = (name: string, what: "human" | "agent") =>
      state.members.find(
        (m) =>
          m.workspaceId === ws.id &&
          m.kind === what &&
          !m.removedAt &&
          (what === "agent" ? m.handle === name : firstName(m).toLowerCase() === name),
      )?.id ?? null;
    const room = (name: string) =>
      state.conversations.find(
        (c) => c.workspaceId === ws.id && c.kind === "room" && c.name === name,
      )?.id ?? null;
    const mira = find("mira", "human");
    const tomas = find("tomas", "human") ?? find("tomás", "human");
    const dm = state.conversations.find(
      (c) =>
        c.workspaceId === ws.id &&
        c.kind === "dm" &&
        c.memberIds.length === 2 &&
        !!mira &&
        !!tomas &&
        c.memberIds.includes(mira) &&
        c.memberIds.includes(tomas),
    );
    return {
      workspaceId: ws.id,
      people: { mira, tomas, nelka: find("nelka", "human") },
      agents: { scout: find("scout", "agent"), quill: find("quill", "agent") },
      rooms: { general: room("general"), design: room("design"), random: room("random") },
      dms: { miraTomas: dm?.id ?? null },
      gateways: Object.fromEntries(
        state.gateways.filter((g) => g.workspaceId === ws.id).map((g) => [g.name, g.id]),
      ),
    };
  });

  r.on("PUT", "/_control/stand-ins/:agentId", ({ params, body }) => {
    const state = st();
    const { agent, standIn } = namedStandIn(state, body, params.agentId);
    const b = isRec(body) ? body : {};
    const count = (name: string) => {
      const v = b[name];
      if (typeof v !== "number" || !Number.isInteger(v) || v < 0) {
        throw new HttpError(400, `${name} is a whole number.`);
      }
      return v;
    };
    if ("computersOnline" in b) {
      standIn.computersOnline = b.computersOnline === null ? null : count("computersOnline");
    }
    if ("waiting" in b) standIn.waiting = b.waiting === null ? 0 : count("waiting");
    if ("gatewayReady" in b) {
      if (b.gatewayReady !== null && typeof b.gatewayReady !== "boolean") {
        throw new HttpError(400, "gatewayReady is true, false or null.");
      }
      standIn.gatewayReady = b.gatewayReady as boolean | null;
    }
    return recordOf(state, standIn, agent);
  });

  // {startsAt, endsAt, endedAt?, replies?, ...plan}: a time as it stands, past ones too (the
  // API only takes times still ahead). Answers the record.
  r.on("POST", "/_control/stand-ins/:agentId/periods", ({ params, body }) => {
    const state = st();
    const { agent, standIn } = namedStandIn(state, body, params.agentId);
    const b = isRec(body) ? body : {};
    const startsAt = timeOf(b.startsAt, "startsAt");
    const endsAt = timeOf(b.endsAt, "endsAt");
    const period = newPeriod(state, { startsAt, endsAt }, checkedPlan(b, standIn.defaults));
    if (b.endedAt !== undefined && b.endedAt !== null)
      period.endedAt = timeOf(b.endedAt, "endedAt");
    if (typeof b.replies === "number" && Number.isInteger(b.replies) && b.replies >= 0) {
      period.replies = b.replies;
    }
    standIn.periods.push(period);
    return recordOf(state, standIn, agent);
  });

  r.on("POST", "/_control/stand-ins/preview", ({ body }) => {
    const b = isRec(body) ? body : {};
    const allowed = ["reasons", "error", "reply", "awayNote", "notes", "heldBack", "ranOn"];
    const answer = Object.fromEntries(Object.entries(b).filter(([k]) => allowed.includes(k)));
    const s = storeOf(st());
    s.previews.push(answer);
    return { queued: s.previews.length };
  });

  r.on("PUT", "/_control/commands/stand-in", ({ body }) => {
    const state = st();
    const ws = workspaceOf(state, body);
    const me = person(state, ws, text(body, "email"));
    const s = storeOf(state);
    const mode = text(body, "standIn");
    if (mode === "none") {
      s.byPerson.delete(me.id);
      return { standIn: null };
    }
    if (mode !== "on" && mode !== "off") {
      throw new HttpError(400, 'standIn is "on", "off" or "none".');
    }
    const agentId =
      text(body, "agentId") ||
      state.members.find((m) => m.workspaceId === ws.id && m.kind === "agent" && !m.removedAt)?.id;
    if (!agentId) throw new HttpError(404, "No agent to stand in.");
    const standIn: StandIn = s.byPerson.get(me.id) ?? {
      agentId,
      personId: me.id,
      enabled: true,
      useAlwaysOn: false,
      defaults: newPlan(),
      periods: [],
      computersOnline: null,
      waiting: 0,
      gatewayReady: null,
    };
    standIn.agentId = agentId;
    standIn.enabled = mode === "on";
    s.byPerson.set(me.id, standIn);
    return { standIn };
  });

  r.on("GET", "/_control/commands/stand-ins", () => Object.fromEntries(storeOf(st()).byPerson));

  return r;
}
