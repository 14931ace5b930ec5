// Whether @room (and its aliases) may be offered in a conversation.
import type { Conversation, Member } from "../lib/live";
import type { RoomMentionAllowance } from "../composer/types";

/** Fewer people than this and @room adds nothing over naming them. */
export const ROOM_MENTION_MIN_PEOPLE = 3;

/**
 * @room needs the feature, a conversation that isn't an agent chat, and at least three members
 * who are not agents; the aliases (@channel, @all, @everyone, @here) need their own feature.
 */
export function roomMentionAllowance(
  conversation: Conversation,
  member: (id: string) => Member | undefined,
  features: readonly string[] | null | undefined,
): RoomMentionAllowance | null {
  if (!features?.includes("room-mention")) return null;
  if (conversation.kind === "agent" || conversation.purpose === "agent_chat") return null;
  const people = (conversation.memberIds ?? []).filter((id) => member(id)?.kind !== "agent").length;
  if (people < ROOM_MENTION_MIN_PEOPLE) return null;
  return { people, aliases: features.includes("channel-mention") };
}
