// What a message's to-do is called, which one belongs to it, and what its toggle does.
import type { Todo } from "../../../lib/api/types";
import { plainExcerpt } from "../../../lib/markdown";
import type { MessageRecord } from "../../../messages/types";
import type { NewTodo } from "../client";
import { agentOf, assigneesOf, ownerOf, subtasksOf } from "../rules";

export const TITLE_MAX = 120;

/** The body as one plain line, cut to 120 with "…"; a bare attachment or nothing says so. */
export function todoTitleOf(message: Pick<MessageRecord, "body" | "attachments">): string {
  const text = plainExcerpt(message.body ?? "");
  if (text.length > TITLE_MAX) return `${text.slice(0, TITLE_MAX - 1).trimEnd()}…`;
  if (text) return text;
  const file = message.attachments?.find((f) => f.name)?.name;
  return file ? `Look at ${file}` : "Follow up";
}

/** The open to-do made from the message: the user's own first. */
export function messageTodo(fromMessage: readonly Todo[], meId: string): Todo | null {
  const open = fromMessage.filter((t) => t.status === "open");
  return open.find((t) => ownerOf(t) === meId) ?? open[0] ?? null;
}

/**
 * Pressing the toggle on a to-do opens it when removing would lose someone's work: it is
 * someone else's, or has an assignee, an agent, sub-tasks or notes.
 */
export function toggleOpens(todo: Todo, meId: string): boolean {
  const subtasks = subtasksOf(todo);
  return (
    ownerOf(todo) !== meId ||
    assigneesOf(todo).length > 0 ||
    !!agentOf(todo) ||
    (subtasks?.total ?? 0) > 0 ||
    (typeof todo.notes === "string" && todo.notes.trim() !== "")
  );
}

/** What Undo makes again after a removal. */
export function recreation(todo: Todo, messageId: string): NewTodo {
  const fields: NewTodo = { title: todo.title, sourceMessageId: messageId };
  if (typeof todo.dueAt === "string") {
    fields.dueAt = todo.dueAt;
    if (typeof todo.allDay === "boolean") fields.allDay = todo.allDay;
  }
  if (todo.priority === "high" || todo.priority === "normal" || todo.priority === "low") {
    fields.priority = todo.priority;
  }
  if (todo.visibility === "private") fields.visibility = "private";
  return fields;
}

export const addedText = (todo: Todo) =>
  todo.visibility === "project"
    ? "Added to your to-dos. Everyone in its project can see it."
    : "Added to your to-dos.";

export const REMOVED_TEXT = "Removed from your to-dos";
