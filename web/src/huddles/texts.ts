// How a huddle's place and running time read, wherever a huddle is named.
import type { Member } from "../lib/api/types";
import type { Conversation } from "../lib/live/types";
import { clockDuration, toDate } from "../lib/dates";
import { conversationTitle, firstName, joinNames } from "../lib/live/lookups";
import type { Huddle } from "./types";
import { isolated } from "../lib/bidi";

type Members = ReadonlyMap<string, Member>;

/** "nobody", "Ana", "Ana, Bo and Cy", or "Ana, Bo and 3 others" past three. */
export function peoplePhrase(names: readonly string[]): string {
  if (names.length === 0) return "nobody";
  if (names.length <= 3) return joinNames(names);
  return isolated`${names[0]}, ${names[1]} and ${names.length - 2} others`;
}

function conversationPlace(c: Conversation, members: Members, viewerId: string): string {
  return c.kind === "room" ? `#${c.name ?? ""}` : conversationTitle(c, members, viewerId);
}

/**
 * Where a huddle is: its room or direct message when known, else the room name it carries,
 * else who is in it; "a huddle" when there is no record at all.
 */
export function huddlePlace(
  huddle: Pick<Huddle, "roomName" | "startedBy" | "participants"> | null | undefined,
  conversation: Conversation | null | undefined,
  members: Members,
  viewerId: string,
): string {
  if (conversation) return conversationPlace(conversation, members, viewerId);
  if (!huddle) return "a huddle";
  if (huddle.roomName) return `#${huddle.roomName}`;
  const ids = [huddle.startedBy, ...huddle.participants.map((p) => p.memberId)];
  const others = [...new Set(ids)].filter((id) => id && id !== viewerId);
  return peoplePhrase(others.map((id) => firstName(members.get(id)?.displayName)));
}

/** Where a room is, by its id alone. */
export function roomPlace(
  conversation: Conversation | null | undefined,
  members: Members,
  viewerId: string,
): string {
  return conversation ? conversationPlace(conversation, members, viewerId) : "a conversation";
}

/** "4:05" or "1:02:03" from the start to the end, or to `now` while it runs. */
export function huddleElapsed(
  huddle: Pick<Huddle, "startedAt" | "endedAt">,
  now: Date = new Date(),
): string {
  const start = toDate(huddle.startedAt);
  const end = toDate(huddle.endedAt) ?? now;
  if (!start) return clockDuration(0);
  return clockDuration(Math.floor(Math.max(0, end.getTime() - start.getTime()) / 1000));
}
