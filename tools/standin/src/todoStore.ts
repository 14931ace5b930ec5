// The one store of to-dos (personal ones and project tasks), who may see and change them, and
// how they read to each viewer: the record, its detail and its work item.
import { HttpError } from "./http.ts";
import { isRec } from "./named.ts";
import { builtInStatus, projectIn, roleOf, statusName, type ProjectRec } from "./projects.ts";
import type { MemberRec, State } from "./state.ts";

type Rec = Record<string, unknown>;

export const AGENT_STATES = ["none", "working", "subtasks", "review", "blocked", "plan", "failed"];
export const STAGES = ["todo", "doing", "blocked", "review", "done"];

export interface TodoRec extends Rec {
  id: string;
  workspaceId: string;
  title: string;
  notes: string;
  status: "open" | "done";
  completedAt: string | null;
  ownerId: string;
  /** The maker, as older records and the command log name it. */
  createdBy: string;
  assigneeId: string | null;
  assigneeIds: string[];
  parentId: string | null;
  suggestion: "pending" | null;
  suggestedBy: string | null;
  dueAt: string | null;
  recurrence: { freq: string; weekdays: number[] } | null;
  priority: string;
  labels: string[];
  position: number | null;
  createdAt: string;
  updatedAt: string;
  sourceMessageId: string | null;
  visibility: "private" | "project";
  projectId: string | null;
  ref: string | null;
  stage: string | null;
  statusId: string | null;
  blocked: Rec | null;
  planning: Rec | null;
  agent: Rec | null;
  agentId: string | null;
  agentPausedAt: string | null;
  plan: Rec | null;
}

/** What the detail adds to a record: kept beside it so the record stays what lists send. */
export interface TodoSide {
  events: Rec[];
  evidence: Rec[];
  attempts: Rec[];
  worktrees: Rec[];
  github: Rec | null;
  runs: Rec[];
  /** Ids this one waits on, and those it is related to (both ways). */
  dependsOn: string[];
  related: string[];
  planExchange: Rec[];
  /** Its branches and pull requests, as GitHub told of them. */
  git: Rec[];
  /** Who hasn't looked since it last changed. */
  unreadFor: Set<string>;
}

interface TodoStore {
  todos: TodoRec[];
  side: Map<string, TodoSide>;
}

const stores = new WeakMap<State, TodoStore>();

export function todoStore(state: State): TodoStore {
  let s = stores.get(state);
  if (!s) {
    s = { todos: [], side: new Map() };
    stores.set(state, s);
  }
  return s;
}

export function resetTodos(state: State): void {
  const s = todoStore(state);
  s.todos.length = 0;
  s.side.clear();
}

export function sideOf(state: State, todo: TodoRec): TodoSide {
  const s = todoStore(state);
  let side = s.side.get(todo.id);
  if (!side) {
    side = {
      events: [],
      evidence: [],
      attempts: [],
      worktrees: [],
      github: null,
      runs: [],
      dependsOn: [],
      related: [],
      planExchange: [],
      git: [],
      unreadFor: new Set(),
    };
    s.side.set(todo.id, side);
  }
  return side;
}

export const doers = (t: TodoRec): string[] =>
  t.assigneeIds.length ? t.assigneeIds : t.assigneeId ? [t.assigneeId] : [];

/** The one who does it: its first assignee, else its owner. */
export const doerOf = (t: TodoRec) => doers(t)[0] ?? t.ownerId;

function projectOfTodo(state: State, t: TodoRec): ProjectRec | null {
  return t.projectId ? projectIn(state, t.workspaceId, t.projectId) : null;
}

/** Owner, doers, whoever handed it over or it waits on, and a project's members for its tasks. */
export function canSee(state: State, t: TodoRec, memberId: string): boolean {
  if (t.ownerId === memberId || doers(t).includes(memberId)) return true;
  if (t.agent?.handedBy === memberId || t.blocked?.onMemberId === memberId) return true;
  const project = projectOfTodo(state, t);
  if (t.visibility === "project" && project && roleOf(project, memberId)) return true;
  const parent = t.parentId ? todoStore(state).todos.find((x) => x.id === t.parentId) : undefined;
  return !!parent && canSee(state, parent, memberId);
}

export function canEdit(state: State, t: TodoRec, memberId: string): boolean {
  if (t.ownerId === memberId || doers(t).includes(memberId)) return true;
  const project = projectOfTodo(state, t);
  if (t.visibility === "project" && project && roleOf(project, memberId)) return true;
  const parent = t.parentId ? todoStore(state).todos.find((x) => x.id === t.parentId) : undefined;
  return !!parent && canEdit(state, parent, memberId);
}

/** A to-do of the viewer's workspace that they may see; 404 alike when absent or hidden. */
export function visibleTodo(state: State, workspaceId: string, id: string, me: MemberRec) {
  const t = todoStore(state).todos.find((x) => x.id === id && x.workspaceId === workspaceId);
  if (!t || !canSee(state, t, me.id)) throw new HttpError(404, "That to-do isn't here.");
  return t;
}

export function editableTodo(state: State, workspaceId: string, id: string, me: MemberRec) {
  const t = visibleTodo(state, workspaceId, id, me);
  if (!canEdit(state, t, me.id)) throw new HttpError(403, "You can see this to-do, not change it.");
  return t;
}

/** Who hears of a change: every person of the workspace who may see it. */
export function audienceOf(state: State, t: TodoRec): string[] {
  return state.members
    .filter((m) => m.workspaceId === t.workspaceId && m.kind === "human" && !m.removedAt)
    .map((m) => m.id)
    .filter((id) => canSee(state, t, id));
}

/** Its stage: the one set, else done by status, else from its agent's state. */
export function stageOf(t: TodoRec): string {
  if (t.stage) return t.stage;
  if (t.status === "done") return "done";
  const state = t.agent?.state;
  if (state === "review") return "review";
  if (state === "blocked") return "blocked";
  if (["working", "plan", "subtasks", "failed"].includes(String(state))) return "doing";
  return "todo";
}

const link = (state: State, id: string, viewerId: string) => {
  const t = todoStore(state).todos.find((x) => x.id === id);
  if (!t) return null;
  const visible = canSee(state, t, viewerId);
  return {
    id: t.id,
    title: visible ? t.title : "A to-do you can't see",
    status: t.status,
    stage: stageOf(t),
    doerId: doerOf(t),
    visible,
  };
};

/** Sub-tasks and waiting to-dos by id, built once for a whole list. */
export interface TodoIndex {
  children: Map<string, TodoRec[]>;
  waitingOn: Map<string, string[]>;
}

export function indexTodos(state: State): TodoIndex {
  const s = todoStore(state);
  const children = new Map<string, TodoRec[]>();
  const waitingOn = new Map<string, string[]>();
  const add = <T>(map: Map<string, T[]>, key: string, value: T) => {
    const list = map.get(key);
    if (list) list.push(value);
    else map.set(key, [value]);
  };
  for (const t of s.todos) {
    if (t.parentId) add(children, t.parentId, t);
    for (const id of s.side.get(t.id)?.dependsOn ?? []) add(waitingOn, id, t.id);
  }
  return { children, waitingOn };
}

/** The record as the viewer reads it: counts and links worked out, nothing internal. */
export function todoView(
  state: State,
  t: TodoRec,
  viewerId: string,
  index: TodoIndex = indexTodos(state),
): Rec {
  const side = sideOf(state, t);
  const subs = index.children.get(t.id) ?? [];
  const links = (ids: string[]) =>
    ids.map((id) => link(state, id, viewerId)).filter((x): x is NonNullable<typeof x> => !!x);
  const { workspaceId: _w, ...rest } = t;
  return {
    ...rest,
    subtasks: {
      total: subs.length,
      done: subs.filter((x) => x.status === "done").length,
      blocked: subs.filter((x) => stageOf(x) === "blocked" || x.agent?.state === "blocked").length,
    },
    dependsOn: links(side.dependsOn),
    blocking: links(index.waitingOn.get(t.id) ?? []),

    related: links(side.related),
    unread: side.unreadFor.has(viewerId),
    canEdit: canEdit(state, t, viewerId),
  };
}

export function detailOf(state: State, t: TodoRec, viewerId: string): Rec {
  const side = sideOf(state, t);
  const subs = todoStore(state).todos.filter(
    (x) => x.parentId === t.id && canSee(state, x, viewerId),
  );
  const runs = side.runs.map((r) => ({ ...r })).reverse();
  const seconds = side.runs.reduce(
    (n, r) => n + (typeof r.seconds === "number" ? r.seconds : 0),
    0,
  );
  return {
    todo: todoView(state, t, viewerId),
    events: side.events,
    subtasks: subs.map((x) => todoView(state, x, viewerId)),
    runs,
    evidence: [...side.evidence].reverse(),
    attempts: side.attempts,
    worktrees: side.worktrees,
    github: side.github,
    git: side.git,
    planExchange: side.planExchange,
    usage: {
      runs: side.runs.length,
      delegatedRuns: 0,
      seconds,
      costUsd: null,
      estimatedRuns: 0,
      unpricedRuns: side.runs.length,
      hiddenCostRuns: 0,
      byRequester: [...new Set(side.runs.map((r) => String(r.requestedBy)))].map((memberId) => ({
        memberId,
      })),
      bySponsor: [],
    },
  };
}

/** What, if anything, the viewer has to do about it (work items' `needsYou`). */
export function needsYou(t: TodoRec, viewerId: string): string | null {
  if (t.status !== "open") return null;
  const mine = t.ownerId === viewerId || doers(t).includes(viewerId);
  if (stageOf(t) === "blocked" && t.blocked?.onMemberId === viewerId) return "unblock";
  const planning = t.planning?.state;
  if ((planning === "proposed" || planning === "escalated") && mine) return "plan";
  const state = String(t.agent?.state ?? "none");
  const concerned = mine || t.agent?.handedBy === viewerId;
  if (!concerned) return null;
  if (t.plan || state === "plan") return "plan";
  if (["review", "blocked", "failed"].includes(state)) return state;
  return null;
}

/** The task's run state, as the project and work views label it. */
export function runState(t: TodoRec): string {
  if (t.status === "done") return "completed";
  const run = String((t.agent?.run as Rec | undefined)?.status ?? "");
  switch (t.agent?.state) {
    case "working":
    case "subtasks":
    case "plan":
      if (run === "queued") return "queued";
      if (run === "approval") return "awaiting_approval";
      return "working";
    case "review":
      return "ready_for_review";
    case "blocked":
      return "blocked";
    case "failed":
      return "failed";
    default:
      if (run === "cancelled") return "cancelled";
      return stageOf(t) === "blocked" ? "blocked" : "open";
  }
}

export function workItem(
  state: State,
  t: TodoRec,
  viewerId: string,
  index: TodoIndex = indexTodos(state),
): Rec {
  const project = projectOfTodo(state, t);
  const side = sideOf(state, t);
  return {
    task: todoView(state, t, viewerId, index),
    projectName: project?.name ?? null,
    statusName: project ? statusName(project, t.statusId, stageOf(t)) : null,
    needsYou: needsYou(t, viewerId),
    runState: runState(t),
    runsOn: runsOn(state, t),
    attempts: side.attempts.length,
    delegated: 0,
    hasEvidence: side.evidence.length > 0,
    overlaps: 0,
  };
}

/** The computer its agent works on, when it has an agent with one. */
function runsOn(state: State, t: TodoRec): Rec | null {
  const agent = t.agent && state.members.find((m) => m.id === t.agent!.memberId)?.agent;
  const gateway = agent && state.gateways.find((g) => g.id === agent.gatewayId);
  if (!gateway) return null;
  return {
    serverHosted: gateway.kind === "server",
    computerName: gateway.name,
    ownerId: gateway.ownerMemberId,
  };
}

/** Makes it the project's next task: its number, its ref and a place among its statuses. */
export function joinProject(t: TodoRec, project: ProjectRec, kind: string, statusId?: string) {
  project.nextNumber += 1;
  t.projectId = project.id;
  t.ref = project.key ? `${project.key}-${project.nextNumber}` : null;
  placeIn(t, project, kind, statusId);
}

/** Puts a project task in a status: its stage follows the status's kind. */
export function placeIn(t: TodoRec, project: ProjectRec | null, kind: string, statusId?: string) {
  t.stage = kind;
  t.statusId = statusId ?? (project ? (builtInStatus(project, kind)?.id ?? null) : null);
}

export function eventOn(
  state: State,
  t: TodoRec,
  kind: string,
  authorId: string | null,
  body = "",
  forId: string | null = null,
): Rec {
  state.nextId += 1;
  const event = {
    id: `ev-${state.nextId}`,
    kind,
    authorId,
    forId,
    body,
    createdAt: new Date().toISOString(),
  };
  sideOf(state, t).events.push(event);
  return event;
}

export const isTodoRec = (v: unknown): v is TodoRec => isRec(v) && typeof v.id === "string";
