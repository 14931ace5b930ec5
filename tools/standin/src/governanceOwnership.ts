// Who an agent belongs to: maintainers, handing it over to a person or the workspace, and the
// receiver taking it over (or declining).
import { toolsOf } from "./agentTools.ts";
import type { Controls } from "./control.ts";
import {
  agentChanged,
  agentFor,
  governanceStore,
  isWorkspaceComputer,
  maintainersOf,
  mayActOnOwnership,
  owner,
  personIn,
  sharesOf,
  type Transfer,
} from "./governanceStore.ts";
import { HttpError, Layered, field, text, type Ctx, type Router } from "./http.ts";
import { memoryStore } from "./memory.ts";
import {
  agentInfo,
  agentNamed,
  firstName,
  isWorkspaceAgent,
  ownerOf,
  person,
  workspaceOf,
} from "./named.ts";
import type { Realtime } from "./realtime.ts";
import { inWorkspace } from "./rest.ts";
import type { MemberRec, State } from "./state.ts";
import { isStandIn } from "./views.ts";

type Rec = Record<string, unknown>;

const FUNDING_MAX = 200;

export function canAccept(t: Transfer, me: MemberRec): boolean {
  if (t.status !== "pending") return false;
  return t.toKind === "workspace" ? me.role === "owner" : t.toMemberId === me.id;
}

export function transferView(t: Transfer, me: MemberRec): Rec {
  const { workspaceId: _w, status: _s, ...rest } = t;
  return { ...rest, canAccept: canAccept(t, me) };
}

const pendingFor = (state: State, agentId: string) =>
  governanceStore(state).transfers.find((t) => t.agentId === agentId && t.status === "pending");

/**
 * A transfer offered: to the workspace, or to a person (its owner only when it needs one). From
 * its owner, or from nobody ("The workspace") for a workspace agent or one that lost its owner.
 */
export function offerTransfer(state: State, agent: MemberRec, to: string): Transfer {
  const info = agentInfo(agent);
  if (isStandIn(agent)) throw new HttpError(400, "A stand-in stays with its person.");
  if (info.job && to === "workspace") {
    throw new HttpError(400, `${agent.displayName} is a premade agent: it stays personal.`);
  }
  if (pendingFor(state, agent.id)) {
    throw new HttpError(409, `${agent.displayName} is waiting to be taken over already.`);
  }
  let toMemberId: string | null = null;
  if (to === "workspace") {
    if (info.ownership === "workspace" && !info.needsOwnerSince) {
      throw new HttpError(400, `${agent.displayName} is the workspace's already.`);
    }
  } else {
    const m = personIn(state, agent.workspaceId, to, "who to hand it to");
    if (m.id === ownerOf(agent) && !info.needsOwnerSince) {
      throw new HttpError(400, `${agent.displayName} is ${firstName(m)}'s already.`);
    }
    toMemberId = m.id;
  }
  const transfer: Transfer = {
    id: `transfer-${(state.nextId += 1)}`,
    agentId: agent.id,
    workspaceId: agent.workspaceId,
    fromMemberId: isWorkspaceAgent(agent) ? null : ownerOf(agent),
    toKind: toMemberId ? "member" : "workspace",
    toMemberId,
    createdAt: new Date().toISOString(),
    status: "pending",
  };
  governanceStore(state).transfers.push(transfer);
  return transfer;
}

export function ownershipApi(controls: Controls, realtime: Realtime, below: Router): Router {
  const r = new Layered(below);
  const st = (): State => controls.state;

  const acting = (ctx: Ctx, doing: string) => {
    const state = st();
    const at = inWorkspace(state, ctx);
    const agent = agentFor(state, at, ctx.params.id);
    if (!mayActOnOwnership(agent, at.me)) {
      const who = isWorkspaceAgent(agent)
        ? "workspace owners and its maintainers"
        : firstName(owner(state, agent));
      throw new HttpError(403, `Only ${who} can ${doing} ${agent.displayName}.`);
    }
    return { state, at, agent };
  };

  // ---- Maintainers ----

  r.on("POST", "/api/agents/:id/maintainers", (ctx) => {
    const { state, agent } = acting(ctx, "choose who maintains");
    if (isStandIn(agent))
      throw new HttpError(400, "A stand-in is yours alone: it has no maintainers.");
    const m = personIn(state, agent.workspaceId, field(ctx.body, "memberId"), "a maintainer");
    const list = maintainersOf(agent);
    if (list.includes(m.id)) {
      throw new HttpError(409, `${firstName(m)} maintains ${agent.displayName} already.`);
    }
    agent.agent = { ...agentInfo(agent), maintainers: [...list, m.id] };
    return agentChanged(realtime, agent);
  });

  r.on("DELETE", "/api/agents/:id/maintainers/:memberId", (ctx) => {
    const state = st();
    const at = inWorkspace(state, ctx);
    const agent = agentFor(state, at, ctx.params.id);
    const id = ctx.params.memberId;
    // Anyone may step down; choosing for others is for those who may act.
    if (id !== at.me.id && !mayActOnOwnership(agent, at.me)) {
      throw new HttpError(
        403,
        `Only ${firstName(owner(state, agent))} can choose who maintains ${agent.displayName}.`,
      );
    }
    const list = maintainersOf(agent);
    if (!list.includes(id ?? "")) throw new HttpError(404, "They don't maintain it.");
    agent.agent = { ...agentInfo(agent), maintainers: list.filter((x) => x !== id) };
    return agentChanged(realtime, agent);
  });

  // ---- Transfers ----

  r.on("POST", "/api/agents/:id/transfers", (ctx) => {
    const { state, at, agent } = acting(ctx, "hand over");
    const to = field(ctx.body, "to");
    if (typeof to !== "string" || !to) throw new HttpError(400, "Say who to hand it to.");
    return transferView(offerTransfer(state, agent, to), at.me);
  });

  r.on("GET", "/api/agent-transfers", (ctx) => {
    const state = st();
    const at = inWorkspace(state, ctx);
    return governanceStore(state)
      .transfers.filter((t) => {
        if (t.workspaceId !== at.ws.id || t.status !== "pending") return false;
        const agent = state.members.find((m) => m.id === t.agentId);
        if (!agent || agent.removedAt) return false;
        return (
          canAccept(t, at.me) || t.fromMemberId === at.me.id || mayActOnOwnership(agent, at.me)
        );
      })
      .map((t) => transferView(t, at.me));
  });

  const transferOf = (ctx: Ctx) => {
    const state = st();
    const at = inWorkspace(state, ctx);
    const t = governanceStore(state).transfers.find(
      (x) => x.id === ctx.params.transferId && x.workspaceId === at.ws.id,
    );
    const agent = t && state.members.find((m) => m.id === t.agentId && !m.removedAt);
    if (!t || !agent) throw new HttpError(404, "That hand-over isn't there.");
    if (t.status !== "pending") throw new HttpError(409, `That hand-over was ${t.status} already.`);
    return { state, at, t, agent };
  };

  const requireReceiver = (state: State, t: Transfer, me: MemberRec) => {
    if (canAccept(t, me)) return;
    const who =
      t.toKind === "workspace"
        ? "workspace owners"
        : firstName(state.members.find((m) => m.id === t.toMemberId));
    throw new HttpError(403, `Only ${who} can answer this hand-over.`);
  };

  r.on("POST", "/api/agent-transfers/:transferId/accept", (ctx) => {
    const { state, at, t, agent } = transferOf(ctx);
    requireReceiver(state, t, at.me);
    const toWorkspace = t.toKind === "workspace";
    const gatewayId = field(ctx.body, "gatewayId");
    let g = null;
    if (gatewayId !== null && gatewayId !== undefined && gatewayId !== "") {
      g = state.gateways.find((x) => x.id === gatewayId && x.workspaceId === at.ws.id);
      if (!g) throw new HttpError(400, "That computer isn't in this workspace.");
      if (toWorkspace && !isWorkspaceComputer(g)) {
        throw new HttpError(400, `${g.name} isn't a workspace computer.`);
      }
      if (!toWorkspace && (g.ownerMemberId !== at.me.id || isWorkspaceComputer(g))) {
        throw new HttpError(400, "Choose one of your own computers.");
      }
    } else if (toWorkspace) {
      throw new HttpError(400, "Choose the workspace computer it runs on.");
    }
    const funding = text(ctx.body, "funding").trim();
    if (toWorkspace && !funding) throw new HttpError(400, "Say who pays for it.");
    if ([...funding].length > FUNDING_MAX) {
      throw new HttpError(400, `Keep who pays to ${FUNDING_MAX} characters.`);
    }

    const previous = ownerOf(agent);
    // What was the previous owner's stays with them: MCP servers (their keys), private
    // memories, grants and approvals.
    const tools = toolsOf(state, agent.id);
    const droppedServers = tools.servers.map((s) => s.name);
    tools.servers = [];
    const memories = memoryStore(state);
    const retired = memories.memories.filter(
      (m) =>
        m.agentId === agent.id &&
        !m.supersededAt &&
        (m.scope === "owner" || (m.scope === "conversation" && m.requesterId === previous)),
    );
    memories.memories = memories.memories.filter((m) => !retired.includes(m));
    const s = governanceStore(state);
    const others = <T extends { agentId: string }>(list: T[]) =>
      list.filter((x) => x.agentId !== agent.id);
    s.grants = others(s.grants);
    s.accessGrants = others(s.accessGrants);
    s.approvers = others(s.approvers);
    s.policies = others(s.policies);

    const info = agentInfo(agent);
    agent.agent = {
      ...info,
      ownerMemberId: at.me.id,
      ownership: toWorkspace ? "workspace" : "personal",
      funding: toWorkspace ? funding : null,
      needsOwnerSince: null,
      pausedAt: info.needsOwnerSince ? null : (info.pausedAt ?? null),
      gatewayId: g?.id ?? null,
      shares: sharesOf(agent).filter((x) => x.memberId !== at.me.id),
      maintainers: maintainersOf(agent).filter((x) => x !== at.me.id),
    };
    t.status = "accepted";
    return {
      agent: agentChanged(realtime, agent),
      droppedServers,
      retiredMemories: retired.length,
    };
  });

  r.on("POST", "/api/agent-transfers/:transferId/decline", (ctx) => {
    const { state, at, t } = transferOf(ctx);
    requireReceiver(state, t, at.me);
    t.status = "declined";
    return {};
  });

  r.on("POST", "/api/agent-transfers/:transferId/cancel", (ctx) => {
    const { at, t, agent } = transferOf(ctx);
    if (t.fromMemberId !== at.me.id && !mayActOnOwnership(agent, at.me)) {
      throw new HttpError(403, "Only whoever handed it over can cancel this.");
    }
    t.status = "cancelled";
    return {};
  });

  return r;
}

export function ownershipControl(controls: Controls, below: Router): Router {
  const r = new Layered(below);

  // {agentId, from?, to}: a hand-over offered as if by its owner; `to` a person or "workspace",
  // `from` a person, or null for "The workspace".
  r.on("POST", "/_control/agent-transfers", ({ body }) => {
    const state = controls.state;
    const ws = workspaceOf(state, body);
    const agent = agentNamed(state, ws, field(body, "agentId") ?? field(body, "agent"));
    const to = field(body, "to");
    const t = offerTransfer(
      state,
      agent,
      to === "workspace" ? "workspace" : person(state, ws, to).id,
    );
    const from = field(body, "from");
    if (from !== undefined) t.fromMemberId = from === null ? null : person(state, ws, from).id;
    const { workspaceId: _w, ...view } = t;
    return view;
  });

  return r;
}
