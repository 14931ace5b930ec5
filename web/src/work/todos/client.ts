// The to-dos client: grows with the work area.
import type { Api } from "../../lib/api/client";
import type { Todo } from "../../lib/api/types";
import { seg } from "../../lib/api/request";

/** How a to-do repeats: weekdays (0 = Sunday … 6 = Saturday) only for weekly. */
export interface Recurrence {
  freq: "daily" | "weekly" | "monthly";
  weekdays?: number[];
}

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
}

/** The fields an update changes; the rest stay. */
export type TodoChanges = Partial<Omit<NewTodo, "sourceMessageId" | "roomId">> & {
  status?: "open" | "done";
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

type Listener = () => void;

const isTodo = (value: unknown): value is Todo =>
  !!value && typeof value === "object" && typeof (value as { id?: unknown }).id === "string";

/** The to-do of an answer that is either the record or {todo}. */
function todoOf(answer: unknown): Todo {
  if (isTodo(answer)) return answer;
  const inner = answer && typeof answer === "object" ? (answer as { todo?: unknown }).todo : null;
  if (isTodo(inner)) return inner;
  throw new Error("That didn't work.");
}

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
  return {
    /** The user's to-dos. */
    list: async (): Promise<Todo[]> => {
      const answer = await api.call<unknown>("GET", "/api/todos");
      const todos =
        answer && typeof answer === "object" ? (answer as { todos?: unknown }).todos : null;
      return Array.isArray(todos) ? todos.filter(isTodo) : [];
    },
    create: async (fields: NewTodo) => {
      const todo = todoOf(await api.call<unknown>("POST", "/api/todos", fields));
      changed();
      return todo;
    },
    update: async (todoId: string, fields: TodoChanges) => {
      const todo = todoOf(await api.call<unknown>("PATCH", `/api/todos/${seg(todoId)}`, fields));
      changed();
      return todo;
    },
    handOff: async (todoId: string, fields: HandOff) => {
      const answer = await api.call<unknown>("POST", `/api/todos/${seg(todoId)}/handoff`, fields);
      changed();
      return answer;
    },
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
