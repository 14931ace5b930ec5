// The to-dos client: one per workspace, shared by the store, the slash commands and the work views.
import type { Api } from "../../lib/api/client";
import type { Method } from "../../lib/api/request";
import type { Todo } from "../../lib/api/types";
import { query, seg } from "../../lib/api/request";

/** How a to-do repeats: weekdays (0 = Sunday … 6 = Saturday) only for weekly. */
export interface Recurrence {
  freq: "daily" | "weekly" | "monthly";
  weekdays?: number[];
}

export type Priority = "high" | "normal" | "low";

export interface NewTodo {
  title: string;
  /** Markdown; the whole text when the title had to be cut. */
  notes?: string;
  /** The message it came from: the thread root when made in a thread. */
  sourceMessageId?: string | null;
  roomId?: string | null;
  dueAt?: string | null;
  allDay?: boolean;
  remindAt?: string | null;
  assigneeId?: string | null;
  recurrence?: Recurrence | null;
  /** When it comes round, its agent starts instead of a reminder. */
  autoStart?: boolean;
  priority?: Priority;
  visibility?: "private" | "project";
  parentId?: string | null;
  projectId?: string | null;
  acceptance?: string;
  statusId?: string;
  stage?: string;
}

/** The fields an update changes; the rest stay. */
export type TodoChanges = Partial<Omit<NewTodo, "sourceMessageId" | "roomId">> & {
  status?: "open" | "done";
  assigneeIds?: string[];
  labels?: string[];
  blocked?: unknown;
  [field: string]: unknown;
};

export interface HandOff {
  agentId: string;
  /** What the agent is asked beyond the title. */
  instructions?: string;
  /** Where the agent reports back. */
  report: "thread" | "chat";
  finish: "review" | "close";
  /** "due": the agent starts when the to-do comes due, not now. */
  start?: "due";
}

export interface PlanItem {
  title: string;
  notes?: string;
  agentId: string | null;
}

/** A to-do with everything the pane shows about it; project tasks carry more fields. */
export interface TodoDetail {
  todo: Todo;
  events: unknown[];
  subtasks: Todo[];
  runs: unknown[];
  evidence: unknown[];
  attempts: unknown[];
  worktrees: unknown[];
  github: unknown;
  usage: unknown;
  [field: string]: unknown;
}

export type NeedsYou = "approve" | "unblock" | "plan" | "review" | "blocked" | "failed";

/** One row of the work views' list: the task and what the server says about it. */
export interface WorkItem {
  task: Todo;
  projectName?: string | null;
  statusName?: string | null;
  needsYou?: NeedsYou | null;
  runsOn?: { serverHosted?: boolean; computerName?: string | null; ownerId?: string | null };
  attempts?: number;
  /** How many more runs its agent asked other agents for. */
  delegated?: number;
  hasEvidence?: boolean;
  overlaps?: number;
  [field: string]: unknown;
}

/** The older Work page's filters; keys without a value are left out. */
export interface WorkQuery {
  projectId?: string | null;
  agentId?: string | null;
  personId?: string | null;
  attention?: boolean;
}

export interface TasksQuery {
  scope: string;
  q?: string;
  agentId?: string | null;
  personId?: string | null;
  attention?: boolean;
}

export type SnoozePreset = "20m" | "1h" | "tomorrow";

export interface PlanningStart {
  agentIds: string[];
  brief?: string;
  /** Which context keys they are given. */
  context?: Record<string, boolean>;
  rounds?: number;
  minutes?: number;
}

export type MoveTo = ({ statusId: string } | { stage: string }) & {
  blocked?: { needs: string; onMemberId: string | null };
};

type Listener = () => void;

const record = (value: unknown): Record<string, unknown> | null =>
  value && typeof value === "object" && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : null;

const isTodo = (value: unknown): value is Todo => typeof record(value)?.id === "string";

/** The to-do of an answer that is either the record or {todo}. */
function todoOf(answer: unknown): Todo {
  if (isTodo(answer)) return answer;
  const inner = record(answer)?.todo;
  if (isTodo(inner)) return inner;
  throw new Error("That didn't work.");
}

/** The to-do an answer carries, or null when the server says it left the viewer's view. */
function todoOrGone(answer: unknown): Todo | null {
  if (isTodo(answer)) return answer;
  const inner = record(answer)?.todo;
  return isTodo(inner) ? inner : null;
}

function detailOf(answer: unknown): TodoDetail {
  const body = record(answer);
  if (!body || !isTodo(body.todo)) throw new Error("That didn't work.");
  const list = (value: unknown) => (Array.isArray(value) ? value : []);
  return {
    ...body,
    todo: body.todo,
    events: list(body.events),
    subtasks: list(body.subtasks).filter(isTodo),
    runs: list(body.runs),
    evidence: list(body.evidence),
    attempts: list(body.attempts),
    worktrees: list(body.worktrees),
    github: body.github ?? null,
    usage: body.usage ?? null,
  };
}

function listOf<T>(answer: unknown, key: string, keep: (value: unknown) => value is T): T[] {
  const values = record(answer)?.[key];
  return Array.isArray(values) ? values.filter(keep) : [];
}

const isWorkItem = (value: unknown): value is WorkItem => isTodo(record(value)?.task);

/** The agent a to-do is handed to: newer records say `agent.memberId`, older `agentId`. */
export function agentOfTodo(todo: Todo): string | null {
  const agent = todo.agent;
  if (agent && typeof agent === "object") {
    const id = (agent as { memberId?: unknown }).memberId;
    if (typeof id === "string" && id) return id;
  }
  return typeof todo.agentId === "string" && todo.agentId ? todo.agentId : null;
}

export function createTodosClient(api: Pick<Api, "call">) {
  const listeners = new Set<Listener>();
  const changed = () => {
    for (const listener of [...listeners]) listener();
  };
  const at = (todoId: string, rest = "") => `/api/todos/${seg(todoId)}${rest}`;
  const call = (method: Method, path: string, body?: unknown) =>
    api.call<unknown>(method, path, body);
  // Every change tells the lists, so views outside the store reload.
  const change = async <T>(answer: Promise<unknown>, read: (answer: unknown) => T) => {
    const value = read(await answer);
    changed();
    return value;
  };
  const nothing = () => undefined;

  return {
    /** The user's to-dos. */
    list: async (): Promise<Todo[]> => listOf(await call("GET", "/api/todos"), "todos", isTodo),
    /** The work items of a scope ("you", "team" or "project:{id}"). */
    tasks: async ({ scope, q, agentId, personId, attention }: TasksQuery): Promise<WorkItem[]> => {
      const search = q?.trim();
      const params = query({
        scope,
        q: search,
        agentId,
        personId,
        attention: attention ? 1 : null,
      });
      return listOf(await call("GET", `/api/todos${params}`), "tasks", isWorkItem);
    },
    /** The older Work page's items; the answer is the list itself. */
    work: async ({ projectId, agentId, personId, attention }: WorkQuery): Promise<WorkItem[]> => {
      const params = query({ projectId, agentId, personId, attention: attention ? 1 : null });
      const answer = await call("GET", `/api/work${params}`);
      return Array.isArray(answer) ? answer.filter(isWorkItem) : [];
    },
    projectTasks: async (projectId: string): Promise<Todo[]> =>
      listOf(await call("GET", `/api/projects/${seg(projectId)}/tasks`), "tasks", isTodo),
    create: (fields: NewTodo) => change(call("POST", "/api/todos", fields), todoOf),
    update: (todoId: string, fields: TodoChanges) =>
      change(call("PATCH", at(todoId), fields), todoOf),
    remove: (todoId: string) => change(call("DELETE", at(todoId)), nothing),
    detail: async (todoId: string) => detailOf(await call("GET", at(todoId))),
    seen: async (todoId: string) => {
      await call("POST", at(todoId, "/seen"), {});
    },
    snooze: (todoId: string, preset: SnoozePreset, tomorrowAt?: string) =>
      change(call("POST", at(todoId, "/snooze"), { preset, tomorrowAt }), todoOf),
    comment: (todoId: string, body: string) =>
      change(call("POST", at(todoId, "/comments"), { body }), detailOf),
    reorder: (ids: string[]) => change(call("POST", "/api/todos/reorder", { ids }), nothing),
    addDependency: (todoId: string, dependsOnId: string) =>
      change(call("POST", at(todoId, "/dependencies"), { dependsOnId }), todoOf),
    removeDependency: (todoId: string, otherId: string) =>
      change(call("DELETE", at(todoId, `/dependencies/${seg(otherId)}`)), todoOf),
    handOff: (todoId: string, fields: HandOff) =>
      change(call("POST", at(todoId, "/handoff"), fields), detailOf),
    sendBack: (todoId: string, feedback: string) =>
      change(call("POST", at(todoId, "/send-back"), { feedback }), detailOf),
    takeBack: (todoId: string) => change(call("POST", at(todoId, "/take-back"), {}), detailOf),
    savePlan: (todoId: string, items: PlanItem[]) =>
      change(call("PUT", at(todoId, "/plan"), { items }), detailOf),
    approvePlan: (todoId: string, items: PlanItem[]) =>
      change(call("POST", at(todoId, "/plan/approve"), { items }), detailOf),
    discardPlan: (todoId: string) => change(call("DELETE", at(todoId, "/plan")), detailOf),
    decideSuggestion: (todoId: string, keep: boolean) =>
      change(call("POST", at(todoId, "/suggestion"), { keep }), nothing),
    move: (todoId: string, to: MoveTo) => change(call("POST", at(todoId, "/move"), to), todoOf),
    /** Null when the task left the viewer's view. */
    unblock: (todoId: string, answer: string) =>
      change(call("POST", at(todoId, "/unblock"), { answer }), todoOrGone),
    addRelation: (todoId: string, otherId: string) =>
      change(call("POST", at(todoId, "/relations"), { otherId }), todoOf),
    removeRelation: (todoId: string, otherId: string) =>
      change(call("DELETE", at(todoId, `/relations/${seg(otherId)}`)), todoOf),
    removeWorktree: (todoId: string, worktreeId: string) =>
      change(call("DELETE", at(todoId, `/worktrees/${seg(worktreeId)}`)), nothing),
    startPlanning: (todoId: string, fields: PlanningStart) =>
      change(call("POST", at(todoId, "/planning"), fields), detailOf),
    /** `keep`: the kept step indexes; left out when every step is kept. */
    approvePlanning: (todoId: string, agentId: string, keep?: number[]) =>
      change(call("POST", at(todoId, "/planning/approve"), { agentId, keep }), detailOf),
    sendBackPlanning: (todoId: string, feedback: string) =>
      change(call("POST", at(todoId, "/planning/send-back"), { feedback }), detailOf),
    extendPlanning: (todoId: string, answer: string) =>
      change(call("POST", at(todoId, "/planning/extend"), { answer }), detailOf),
    choosePlanOption: (todoId: string, option: number) =>
      change(call("POST", at(todoId, "/planning/choose"), { option }), detailOf),
    stopPlanning: (todoId: string) =>
      change(call("POST", at(todoId, "/planning/stop"), {}), detailOf),
    discardPlanning: (todoId: string) => change(call("DELETE", at(todoId, "/planning")), detailOf),
    /** Lists of to-dos reload when one is made, changed or handed off here. */
    onChange: (listener: Listener): (() => void) => {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
  };
}

export type TodosClient = ReturnType<typeof createTodosClient>;
