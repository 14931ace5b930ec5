// The "Add to-do" toggle's three moves, shared by the hover button and the "More actions" entry.
import { errorText } from "../../../lib/api/errors";
import type { MessageRecord } from "../../../messages/types";
import type { TodosValue } from "../store";
import {
  REMOVED_TEXT,
  addedText,
  messageTodo,
  recreation,
  todoTitleOf,
  toggleOpens,
} from "./logic";

export interface ToggleDeps {
  todos: Pick<TodosValue, "forMessage" | "create" | "remove" | "open">;
  meId: string;
  toast: (
    text: string,
    options?: { tone?: "ok" | "danger"; action?: string; onAction?: () => void },
  ) => void;
}

export type ToggleMove = "add" | "open" | "remove";

export function toggleMove(message: MessageRecord, { todos, meId }: ToggleDeps): ToggleMove {
  const todo = messageTodo(todos.forMessage(message.id), meId);
  if (!todo) return "add";
  return toggleOpens(todo, meId) ? "open" : "remove";
}

/** Does what the toggle shows; every failure ends in a danger toast, never a thrown error. */
export async function runToggle(message: MessageRecord, deps: ToggleDeps): Promise<void> {
  const { todos, meId, toast } = deps;
  const failed = (error: unknown) => toast(errorText(error), { tone: "danger" });
  const add = async (fields: Parameters<ToggleDeps["todos"]["create"]>[0]) => {
    try {
      const made = await todos.create(fields);
      toast(addedText(made), { action: "Open", onAction: () => todos.open(made.id) });
    } catch (error) {
      failed(error);
    }
  };
  const todo = messageTodo(todos.forMessage(message.id), meId);
  if (!todo) return add({ title: todoTitleOf(message), sourceMessageId: message.id });
  if (toggleOpens(todo, meId)) return todos.open(todo.id);
  try {
    await todos.remove(todo.id);
  } catch (error) {
    return failed(error);
  }
  const again = recreation(todo, message.id);
  toast(REMOVED_TEXT, { action: "Undo", onAction: () => void add(again) });
}
