// Changing and removing agents. POST /api/agents (making one) is onboarding.ts's; the settings
// check both share is agentSettings.ts's.
//
// REST:
// - PATCH /api/agents/:id {name?, handle?, purpose?, instructions?, gatewayId?, workdir?,
//   accessLevel?, model?, sessionMode?, sessionAccess?, verbose?, starters?, runtime?, acp?,
//   permissionMode?, template?, commandGroups?, web?, inherit?, sharedProfile?, sharedTools?,
//   modelFallback?, examples?}: only the fields given change (examples: at most 6 {request,
//   outcome}, shown in the agent directory); answers the member and sends
//   "member.updated". 403 for those who don't manage it (its owner, maintainers, workspace
//   owners of a workspace agent, people it is shared with to "manage"); 403 for anyone but
//   its owner changing gatewayId, acp, sessionAccess, sharedProfile, sharedTools or inherit
//   (sending the saved value again is fine); 400 "handle: …" for a malformed handle, 409 for a
//   taken one; 400 "name: …" for an empty name; 400 mentioning "computer" for a computer that
//   isn't the owner's; 400 for a premade agent's abilities (they are fixed).
// - DELETE /api/agents/:id: the owner (or a workspace owner for a workspace agent) removes it:
//   its member is marked removed and hidden, it leaves its rooms, its tools, rules, reporter
//   and job log go, and "member.removed" {memberId} is sent. Past replies stay.
// - PUT /api/agents/:id/portrait {portraitId}: managers; answers the member.
import { HttpError, Layered, field, type Router } from "./http.ts";
import type { Controls } from "./control.ts";
import {
  FIXED_FOR_PREMADE,
  OWNER_ONLY,
  checkedExamples,
  checkedHandle,
  checkedName,
  checkedSettings,
  settingsOf,
} from "./agentSettings.ts";
import { agentInfo, firstName, isWorkspaceAgent, managesAgent, ownerOf } from "./named.ts";
import type { Realtime } from "./realtime.ts";
import { inWorkspace, type InWorkspace } from "./rest.ts";
import type { MemberRec, State } from "./state.ts";
import { memberView } from "./views.ts";

export const PORTRAITS = [
  "red-panda",
  "lynx",
  "hare",
  "raven",
  "tortoise",
  "deer",
  "seal",
  "hedgehog",
  "chameleon",
  "snow-leopard",
];

/** Forgets what other stores keep about removed agents (registered by those stores). */
const forgetters: ((state: State, agentIds: Set<string>) => void)[] = [];

export function onAgentsForgotten(forget: (state: State, agentIds: Set<string>) => void): void {
  forgetters.push(forget);
}

/** Something kept per agent for each state, dropped when the agent is removed. */
export function perAgentStore<T>(): (state: State) => Map<string, T> {
  const stores = new WeakMap<State, Map<string, T>>();
  onAgentsForgotten((state, ids) => {
    for (const id of ids) stores.get(state)?.delete(id);
  });
  return (state) => {
    let s = stores.get(state);
    if (!s) {
      s = new Map();
      stores.set(state, s);
    }
    return s;
  };
}

export function forgetAgents(state: State, agentIds: Set<string>): void {
  for (const forget of forgetters) forget(state, agentIds);
}

/** An agent of the viewer's workspace that wasn't removed; 404 otherwise. */
export function agentOf(state: State, at: InWorkspace, id: string | undefined): MemberRec {
  const agent = state.members.find(
    (m) => m.id === id && m.workspaceId === at.ws.id && m.kind === "agent" && !m.removedAt,
  );
  if (!agent) throw new HttpError(404, "That agent isn't here.");
  return agent;
}

export function ownerMember(state: State, agent: MemberRec): MemberRec | undefined {
  const id = ownerOf(agent);
  return id ? state.members.find((m) => m.id === id) : undefined;
}

/** 403 unless the viewer manages the agent. */
export function requireManager(state: State, agent: MemberRec, me: MemberRec): void {
  if (managesAgent(agent, me)) return;
  const owner = firstName(ownerMember(state, agent));
  throw new HttpError(
    403,
    `Only ${owner} and the people they let manage ${agent.displayName} can change it.`,
  );
}

/** 403 unless the viewer owns the agent: for what runs on, or reaches, its owner's computer. */
export function requireOwner(state: State, agent: MemberRec, me: MemberRec, what: string): void {
  if (ownerOf(agent) === me.id) return;
  const owner = firstName(ownerMember(state, agent));
  throw new HttpError(403, `Only ${owner} can change ${what}: it's about their own computer.`);
}

/** Acting as the owner: its owner while it has one, or a workspace owner of a workspace agent. */
export function actsAsOwner(agent: MemberRec, me: MemberRec): boolean {
  const info = agentInfo(agent);
  if (info.ownerMemberId === me.id && !info.needsOwnerSince) return true;
  return isWorkspaceAgent(agent) && me.role === "owner";
}

const same = (a: unknown, b: unknown) => JSON.stringify(a) === JSON.stringify(b);

export function agentAdminApi(controls: Controls, realtime: Realtime, below: Router): Router {
  const r = new Layered(below);
  const st = (): State => controls.state;

  const changed = (agent: MemberRec) =>
    realtime.broadcast(agent.workspaceId, { type: "member.updated", member: memberView(agent) });

  r.on("PATCH", "/api/agents/:id", (ctx) => {
    const state = st();
    const at = inWorkspace(state, ctx);
    const agent = agentOf(state, at, ctx.params.id);
    requireManager(state, agent, at.me);
    const owner = ownerMember(state, agent) ?? at.me;
    const fields = checkedSettings(state, at.ws, ctx.body, owner);
    const name =
      field(ctx.body, "name") === undefined ? null : checkedName(field(ctx.body, "name"));
    const handle =
      field(ctx.body, "handle") === undefined
        ? null
        : checkedHandle(state, at.ws, field(ctx.body, "handle"), agent.id);
    const examples =
      field(ctx.body, "examples") === undefined
        ? null
        : checkedExamples(field(ctx.body, "examples"));
    const saved = settingsOf(agent);
    const differs = (k: string) => k in fields && !same(fields[k], saved[k]);
    const ownerOnly = OWNER_ONLY.filter(differs);
    if (ownerOnly.length) requireOwner(state, agent, at.me, "where and how it runs");
    const job = agentInfo(agent).job;
    if (job && FIXED_FOR_PREMADE.some(differs)) {
      throw new HttpError(
        400,
        `${agent.displayName} is a premade agent: what it can do is fixed and can't be loosened.`,
      );
    }
    if (name !== null) agent.displayName = name;
    if (handle !== null) agent.handle = handle;
    agent.agent = { ...agentInfo(agent), ...fields, ...(examples ? { examples } : {}) };
    changed(agent);
    return memberView(agent);
  });

  r.on("DELETE", "/api/agents/:id", (ctx) => {
    const state = st();
    const at = inWorkspace(state, ctx);
    const agent = agentOf(state, at, ctx.params.id);
    if (!actsAsOwner(agent, at.me)) {
      const owner = firstName(ownerMember(state, agent));
      throw new HttpError(403, `Only ${owner} can remove ${agent.displayName}.`);
    }
    agent.removedAt = new Date().toISOString();
    agent.hidden = true;
    for (const c of state.conversations) {
      if (c.workspaceId === agent.workspaceId && c.kind === "room") {
        c.memberIds = c.memberIds.filter((id) => id !== agent.id);
      }
    }
    forgetAgents(state, new Set([agent.id]));
    realtime.broadcast(agent.workspaceId, { type: "member.removed", memberId: agent.id });
    return { ok: true };
  });

  r.on("PUT", "/api/agents/:id/portrait", (ctx) => {
    const state = st();
    const at = inWorkspace(state, ctx);
    const agent = agentOf(state, at, ctx.params.id);
    requireManager(state, agent, at.me);
    const portraitId = field(ctx.body, "portraitId");
    if (typeof portraitId !== "string" || !PORTRAITS.includes(portraitId)) {
      throw new HttpError(400, "That portrait isn't one we know.");
    }
    agent.portraitId = portraitId;
    changed(agent);
    return memberView(agent);
  });

  return r;
}
