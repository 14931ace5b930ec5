// The to-dos client: grows with the work area.
import type { Api } from "../../lib/api/client";
import type { Todo } from "../../lib/api/types";
import { seg } from "../../lib/api/request";

export interface NewTodo {
  title: string;
  /** The message it came from: the thread root when made in a thread. */
  sourceMessageId?: string | null;
  roomId?: string | null;
  dueAt?: string | null;
  allDay?: boolean;
  remindAt?: string | null;
  assigneeId?: string | null;
}

export interface HandOff {
  agentId: string;
  /** Where the agent reports back. */
  report: "thread" | "chat";
  finish: "review" | "close";
}

type Listener = () => void;

export function createTodosClient(api: Pick<Api, "call">) {
  const listeners = new Set<Listener>();
  const changed = () => {
    for (const listener of [...listeners]) listener();
  };
  return {
    create: async (fields: NewTodo) => {
      const todo = await api.call<Todo>("POST", "/api/todos", fields);
      changed();
      return todo;
    },
    handOff: async (todoId: string, fields: HandOff) => {
      const answer = await api.call<unknown>("POST", `/api/todos/${seg(todoId)}/handoff`, fields);
      changed();
      return answer;
    },
    /** Lists of to-dos reload when one is made or handed off here. */
    onChange: (listener: Listener): (() => void) => {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
  };
}

export type TodosClient = ReturnType<typeof createTodosClient>;
