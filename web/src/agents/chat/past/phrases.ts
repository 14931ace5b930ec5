// What the past-conversations dialog, its banner and its toasts say. Pure: the time comes in.
import { countOf, todayAwareStamp } from "../../../lib/dates";
import { historyRuntimeLabel as runtimeName, homeShort } from "../import/logic";
import type { ChatConversation } from "../types";

/** When a conversation started: "Today, 9:05 AM", "Yesterday, 9:05 AM" or "Oct 21". */
export const startedLabel = (c: ChatConversation, now: Date): string =>
  todayAwareStamp(c.startedAt, now);

/** A row's second line: "{when} · {n} message(s)", its origin and whether it's current. */
export function conversationMeta(c: ChatConversation, now: Date): string {
  let text = `${startedLabel(c, now)} · ${countOf(c.messageCount ?? 0, "message")}`;
  if (c.imported) text += ` · from ${runtimeName(c.imported.runtime)}`;
  if (c.current) text += " · current";
  return text;
}

export function nothingEarlier(importAllowed: boolean): string {
  const text =
    "Nothing earlier yet. When you start a new conversation, this one moves here and you can come back to it any time.";
  return importAllowed
    ? `${text} You can also bring in your Claude Code and Codex sessions.`
    : text;
}

/** The banner's first line while a past conversation is open. */
export function bannerTitle(c: ChatConversation, now: Date): string {
  const lead = c.imported
    ? `Imported from ${runtimeName(c.imported.runtime)}`
    : "Earlier conversation";
  return `${lead} · ${startedLabel(c, now)} · ${c.title}`;
}

/** Where an import came from and what continuing it does; empty for other conversations. */
export function bannerDetail(c: ChatConversation, agentName: string): string {
  const from = c.imported;
  if (!from) return "";
  const folder = from.cwd?.trim() && homeShort(from.cwd.trim());
  const computer = from.computerName?.trim();
  const parts: string[] = [];
  if (folder && computer) parts.push(`${folder} on ${computer}.`);
  else if (folder || computer) parts.push(`${folder || computer}.`);
  parts.push(
    from.resumable
      ? "Continue picks up the real session there."
      : `${agentName} can't resume it, so continuing starts a new session with this conversation as context.`,
  );
  let text = parts.join(" ");
  if (from.skipped && from.skipped > 0) {
    text += ` Its first ${countOf(from.skipped, "turn")} stayed on the computer.`;
  }
  return text;
}

export function continuedToast(c: ChatConversation, agentName: string): string {
  const from = c.imported;
  let next: string;
  if (from && !from.resumable) {
    next = `${agentName} starts a new session from your next message, with this conversation as context.`;
  } else if (from) {
    next = `${agentName} picks up the ${runtimeName(from.runtime)} session from your next message.`;
  } else {
    next = `${agentName} picks up its session from your next message.`;
  }
  return `Back in “${c.title}”. ${next}`;
}

export function removedToast(c: ChatConversation): string {
  const computer = c.imported?.computerName?.trim() || "your computer";
  return `Took “${c.title}” out of this chat. It's still on ${computer}.`;
}

export const newConversationToast = (agentName: string): string =>
  `New conversation. ${agentName} starts fresh; the last one is under Past conversations.`;

/** The agent's name as the chat writes it; a chat can outlive its agent. */
export const agentNameOf = (agent: { displayName?: string } | undefined): string =>
  agent?.displayName || "Removed agent";
