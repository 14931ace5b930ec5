// Where a handed-off to-do's agent may report: the thread it came from only when the agent and
// the user can both be there.
import type { Conversation } from "../../../lib/live";
import type { TodoRecord } from "./model";

export interface ThreadPlace {
  /** The conversation the to-do came from, when the user can see it. */
  conversation: Conversation | undefined;
  viewerId: string;
  agentId: string;
  agentName: string;
}

/** Why the thread can't be chosen, or null when it can. */
export function threadUnavailable(todo: TodoRecord, place: ThreadPlace): string | null {
  if (!todo.source?.messageId) return "It didn't come from a message.";
  const c = place.conversation;
  if (!c || (c.memberIds && !c.memberIds.includes(place.viewerId)))
    return "You're not in the conversation it came from.";
  if (c.kind === "agent") return "It came from a private chat.";
  if (c.kind === "dm" && !c.memberIds?.includes(place.agentId))
    return `${place.agentName} isn't in that direct message.`;
  return null;
}

export function threadDetail(c: Conversation | undefined): string {
  const where = c?.kind === "room" ? `#${c.name ?? ""}` : "the direct message";
  return `It replies in ${where}, where everyone there can follow it.`;
}

export function chatDetail(title: string): string {
  return `A new conversation, “To-do: ${title.slice(0, 40)}”.`;
}
