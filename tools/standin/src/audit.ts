// The workspace's audit trail and its pause.
//
// REST (features "audit" and "pause"; without them 404, as an older server):
// - GET /api/audit?before={time}&limit={n}: {events}, newest first (by time, then id), only
//   events strictly before `before` when given; `limit` 1–100, 50 when absent. Owners see every
//   event; others only those they did, asked for, or about an agent of theirs.
// - GET /api/workspace/pause: {workspacePausedAt (or null), pausedAgentIds}.
// - POST /api/workspace/pause {paused}: owners only; answers the pause state and records
//   "workspace.paused" or "workspace.resumed" when it changed.
//
// Controls:
// - POST /_control/audit/seed {count?, workspaceId?}: adds `count` events (53 by default) to
//   Atlas, one a minute back from an hour ago, with three sharing the time of the 50th to 52nd
//   newest (a page boundary), actors cycling through the people and the system, and one
//   action the client doesn't know. Answers {events} as an owner reads them.
// - GET /_control/audit?workspaceId=: every event kept.
import type { Controls } from "./control.ts";
import { HttpError, Layered, field, type Ctx, type Router } from "./http.ts";
import type { Realtime } from "./realtime.ts";
import { inWorkspace, type InWorkspace } from "./rest.ts";
import { newId, type State, type WorkspaceRec } from "./state.ts";

export interface AuditEvent {
  id: string;
  at: string;
  action: string;
  actorKind: "system" | "person";
  actorId: string | null;
  agentId: string | null;
  requesterId: string | null;
}

interface Kept {
  events: Map<string, AuditEvent[]>;
  pausedAt: Map<string, string | null>;
}

const DEFAULT_LIMIT = 50;
const MAX_LIMIT = 100;
export const SEEDED_EVENTS = 53;

const keptByState = new WeakMap<State, Kept>();

function keptOf(state: State): Kept {
  let kept = keptByState.get(state);
  if (!kept) {
    kept = { events: new Map(), pausedAt: new Map() };
    keptByState.set(state, kept);
  }
  return kept;
}

function eventsOf(state: State, workspaceId: string): AuditEvent[] {
  const kept = keptOf(state);
  let list = kept.events.get(workspaceId);
  if (!list) {
    list = [];
    kept.events.set(workspaceId, list);
  }
  return list;
}

/** Newest first; events sharing a time keep one stable order. */
function newestFirst(a: AuditEvent, b: AuditEvent): number {
  if (a.at !== b.at) return a.at < b.at ? 1 : -1;
  return a.id < b.id ? 1 : a.id > b.id ? -1 : 0;
}

export function recordAudit(
  state: State,
  workspaceId: string,
  fields: Omit<AuditEvent, "id" | "at"> & { at?: string },
): AuditEvent {
  const event: AuditEvent = {
    ...fields,
    id: newId(state, "audit"),
    at: fields.at ?? new Date().toISOString(),
  };
  eventsOf(state, workspaceId).push(event);
  return event;
}

function agentsOwnedBy(state: State, ws: WorkspaceRec, memberId: string): Set<string> {
  return new Set(
    state.members
      .filter(
        (m) => m.workspaceId === ws.id && m.kind === "agent" && m.agent?.ownerMemberId === memberId,
      )
      .map((m) => m.id),
  );
}

function visibleTo(state: State, at: InWorkspace): (e: AuditEvent) => boolean {
  if (at.me.role === "owner") return () => true;
  const mine = agentsOwnedBy(state, at.ws, at.me.id);
  return (e) =>
    e.actorId === at.me.id || e.requesterId === at.me.id || (!!e.agentId && mine.has(e.agentId));
}

function pauseView(state: State, ws: WorkspaceRec) {
  return {
    workspacePausedAt: keptOf(state).pausedAt.get(ws.id) ?? null,
    pausedAgentIds: state.members
      .filter((m) => m.workspaceId === ws.id && m.kind === "agent" && !m.removedAt)
      .filter((m) => m.agent?.pausedAt)
      .map((m) => m.id),
  };
}

function limitOf(raw: string | null): number {
  if (raw === null || raw === "") return DEFAULT_LIMIT;
  const n = Number(raw);
  if (!Number.isInteger(n) || n < 1 || n > MAX_LIMIT) {
    throw new HttpError(400, `limit: use a whole number from 1 to ${MAX_LIMIT}.`);
  }
  return n;
}

function beforeOf(raw: string | null): string | null {
  if (!raw) return null;
  const ms = Date.parse(raw);
  if (Number.isNaN(ms)) throw new HttpError(400, "before: use a date and time.");
  return new Date(ms).toISOString();
}

export function auditApi(controls: Controls, realtime: Realtime, below: Router): Router {
  const r = new Layered(below);
  const st = (): State => controls.state;

  const withFeature = (ctx: Ctx, feature: string): InWorkspace => {
    const at = inWorkspace(st(), ctx);
    if (!at.ws.features.includes(feature)) throw new HttpError(404, "Not found.");
    return at;
  };

  r.on("GET", "/api/audit", (ctx) => {
    const state = st();
    const at = withFeature(ctx, "audit");
    const limit = limitOf(ctx.query.get("limit"));
    const before = beforeOf(ctx.query.get("before"));
    const seen = visibleTo(state, at);
    const events = eventsOf(state, at.ws.id)
      .filter((e) => seen(e) && (before === null || e.at < before))
      .sort(newestFirst)
      .slice(0, limit);
    return { events };
  });

  r.on("GET", "/api/workspace/pause", (ctx) => pauseView(st(), withFeature(ctx, "pause").ws));

  r.on("POST", "/api/workspace/pause", (ctx) => {
    const state = st();
    const at = withFeature(ctx, "pause");
    if (at.me.role !== "owner") {
      throw new HttpError(403, "Only workspace owners can pause the workspace.");
    }
    const paused = field(ctx.body, "paused");
    if (typeof paused !== "boolean") throw new HttpError(400, "paused: say true or false.");
    const kept = keptOf(state);
    const was = kept.pausedAt.get(at.ws.id) ?? null;
    if (paused !== (was !== null)) {
      const time = new Date().toISOString();
      kept.pausedAt.set(at.ws.id, paused ? time : null);
      recordAudit(state, at.ws.id, {
        at: time,
        action: paused ? "workspace.paused" : "workspace.resumed",
        actorKind: "person",
        actorId: at.me.id,
        agentId: null,
        requesterId: null,
      });
    }
    const view = pauseView(state, at.ws);
    realtime.broadcast(at.ws.id, { type: "workspace.pause", ...view });
    return view;
  });

  return r;
}

const SEED_ACTIONS = [
  "run.approved",
  "agent.paused",
  "run.declined",
  "access_grant.created",
  "project.created",
  "todo.paused",
  "run.cancelled",
  "backup_approver.added",
  "memory.scope_changed",
  "workspace.archived_everything",
];

/** Adds `count` events: one a minute back from an hour ago, three sharing a page boundary. */
export function seedAudit(state: State, ws: WorkspaceRec, count = SEEDED_EVENTS): AuditEvent[] {
  const people = state.members.filter(
    (m) => m.workspaceId === ws.id && m.kind === "human" && !m.removedAt,
  );
  const agents = state.members.filter((m) => m.workspaceId === ws.id && m.kind === "agent");
  const start = Date.now() - 60 * 60_000;
  const added: AuditEvent[] = [];
  for (let i = 0; i < count; i += 1) {
    // The 50th to 52nd newest share one time, so a page of 50 ends inside them.
    const step = i >= 49 && i <= 51 ? 49 : i;
    const person = people[i % people.length];
    const system = i % 7 === 3;
    added.push(
      recordAudit(state, ws.id, {
        at: new Date(start - step * 60_000).toISOString(),
        action: SEED_ACTIONS[i % SEED_ACTIONS.length]!,
        actorKind: system ? "system" : "person",
        actorId: system ? null : (person?.id ?? null),
        agentId: agents.length ? agents[i % agents.length]!.id : null,
        requesterId: i % 5 === 0 && people.length > 1 ? people[(i + 1) % people.length]!.id : null,
      }),
    );
  }
  return added;
}

export function auditControl(controls: Controls, below: Router): Router {
  const r = new Layered(below);
  const workspaceFor = (id: unknown): WorkspaceRec => {
    const wanted = typeof id === "string" && id ? id : "w-atlas";
    const ws = controls.state.workspaces.find((w) => w.id === wanted);
    if (!ws) throw new HttpError(404, `No workspace ${wanted}.`);
    return ws;
  };

  r.on("POST", "/_control/audit/seed", ({ body }) => {
    const count = field(body, "count");
    const ws = workspaceFor(field(body, "workspaceId"));
    seedAudit(controls.state, ws, typeof count === "number" ? count : SEEDED_EVENTS);
    return { events: [...eventsOf(controls.state, ws.id)].sort(newestFirst) };
  });

  r.on("GET", "/_control/audit", (ctx) => ({
    events: [...eventsOf(controls.state, workspaceFor(ctx.query.get("workspaceId")).id)].sort(
      newestFirst,
    ),
  }));

  return r;
}
