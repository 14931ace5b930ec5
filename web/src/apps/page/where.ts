// Where an app lives, as its page and settings name the conversation.
import type { Conversation } from "../../lib/live";
import { isAgentConversation } from "../../lib/live";

/** "#{room}", "a private chat" for agent chats, the conversation's title, or "a private conversation". */
export function whereText(
  conversation: Conversation | undefined,
  title: (c: Conversation) => string,
): string {
  if (!conversation) return "a private conversation";
  if (conversation.kind === "room") return `#${conversation.name ?? ""}`;
  if (conversation.kind === "agent" || isAgentConversation(conversation)) return "a private chat";
  return title(conversation) || "a private conversation";
}

/** Whether only its members see what lives there: a private room or a direct message. */
export function closedConversation(conversation: Conversation | undefined): boolean {
  return !conversation || conversation.kind !== "room" || conversation.private === true;
}
