// What the ways into a huddle say: who is in it, who is listening, how long it ran, where a
// ring comes from and the lines of a huddle's card.
import type { Member } from "../../lib/api/types";
import type { Conversation } from "../../lib/live/types";
import { toDate } from "../../lib/dates";
import { displayName, firstName, joinNames } from "../../lib/live/lookups";
import { huddlePlace, peoplePhrase, roomPlace } from "../texts";
import type { Huddle } from "../types";

type Members = ReadonlyMap<string, Member>;

const first = (members: Members, id: string) => firstName(members.get(id)?.displayName);
const unique = (ids: readonly string[]) => [...new Set(ids)];

/** First names of everyone but the user, then "you" when the user is among them. */
function namesWithYou(ids: readonly string[], members: Members, viewerId: string): string[] {
  const names = unique(ids)
    .filter((id) => id !== viewerId)
    .map((id) => first(members, id));
  if (ids.includes(viewerId)) names.push("you");
  return names;
}

/** "Ana, Bo and you", or "nobody". */
export function huddleNames(
  huddle: Pick<Huddle, "participants">,
  members: Members,
  viewerId: string,
): string {
  return peoplePhrase(
    namesWithYou(
      huddle.participants.map((p) => p.memberId),
      members,
      viewerId,
    ),
  );
}

/** The ids of the agents in a live huddle. */
export function agentIds(huddle: Pick<Huddle, "agents">): string[] {
  return unique((huddle.agents ?? []).map((a) => a.agentId));
}

/** "Ada is listening" or "Ada and Bo are listening"; null without agents. */
export function listeningPhrase(ids: readonly string[], members: Members): string | null {
  if (ids.length === 0) return null;
  const names = joinNames(ids.map((id) => displayName(members, id)));
  return `${names} ${ids.length === 1 ? "is" : "are"} listening`;
}

/** "Ringing Ana and Bo…" for those rung other than the user; null when nobody else is. */
export function ringingPhrase(
  huddle: Pick<Huddle, "ringing">,
  members: Members,
  viewerId: string,
): string | null {
  const others = unique(huddle.ringing).filter((id) => id !== viewerId);
  if (others.length === 0) return null;
  return `Ringing ${peoplePhrase(others.map((id) => first(members, id)))}…`;
}

/** "45 s", "12 min", "1 h 5 min" or "2 h", from the start to the end. */
export function huddleLength(startedAt: string | null, endedAt: string | null): string {
  const start = toDate(startedAt);
  const end = toDate(endedAt);
  const seconds =
    start && end ? Math.max(0, Math.floor((end.getTime() - start.getTime()) / 1000)) : 0;
  if (seconds < 60) return `${seconds} s`;
  const minutes = Math.floor(seconds / 60);
  if (minutes < 60) return `${minutes} min`;
  const hours = Math.floor(minutes / 60);
  const rest = minutes % 60;
  return rest ? `${hours} h ${rest} min` : `${hours} h`;
}

/**
 * Up to three people and agents by name; past that the first two people, how many others,
 * then the agents.
 */
export function cardList(people: readonly string[], agents: readonly string[]): string {
  if (people.length + agents.length <= 3 || people.length <= 2) {
    return joinNames([...people, ...agents]);
  }
  const others = people.length - 2;
  return joinNames([
    ...people.slice(0, 2),
    `${others} ${others === 1 ? "other" : "others"}`,
    ...agents,
  ]);
}

/** The heading of a live huddle's card. */
export function liveHeading(
  huddle: Pick<Huddle, "participants" | "startedBy">,
  members: Members,
  viewerId: string,
): string {
  if (huddle.participants.some((p) => p.memberId !== viewerId)) {
    return `Huddle with ${huddleNames(huddle, members, viewerId)}`;
  }
  const who = huddle.startedBy === viewerId ? "You" : first(members, huddle.startedBy);
  return `${who} started a huddle`;
}

export interface EndedLines {
  missed: boolean;
  /** "Missed · 5 min", "Ended · 5 min" or "Ended". */
  badge: string;
  heading: string;
  /** "Nobody joined you" when nobody came. */
  detail: string | null;
}

/** Everyone who was in an ended huddle. */
export function peopleOf(huddle: Pick<Huddle, "people" | "participants">): string[] {
  return unique(huddle.people ?? huddle.participants.map((p) => p.memberId));
}

export function endedLines(huddle: Huddle, members: Members, viewerId: string): EndedLines {
  const people = peopleOf(huddle);
  const agents = unique(huddle.agentsEver ?? []);
  const length = huddleLength(huddle.startedAt, huddle.endedAt);
  const starter = first(members, huddle.startedBy);
  if ((huddle.missed ?? []).includes(viewerId) && !people.includes(viewerId)) {
    return {
      missed: true,
      badge: `Missed · ${length}`,
      heading: `You missed a huddle with ${starter}`,
      detail: null,
    };
  }
  if (people.length > 1 || agents.length > 0) {
    const list = cardList(
      namesWithYou(people, members, viewerId),
      agents.map((id) => displayName(members, id)),
    );
    return {
      missed: false,
      badge: `Ended · ${length}`,
      heading: `Huddle with ${list}`,
      detail: null,
    };
  }
  const nobodyJoined = huddle.startedBy === viewerId ? "you" : starter;
  return {
    missed: false,
    badge: "Ended",
    heading: "Huddle",
    detail: `Nobody joined ${nobodyJoined}`,
  };
}

export interface RingLines {
  heading: string;
  where: string;
  /** The guest note and the agents' note, when they apply. */
  notes: string[];
}

export const GUEST_NOTE =
  "You'll join as a guest: you're not in this conversation, so you won't see its messages.";

/** What a ring card says of a huddle ringing the user. */
export function ringLines(
  huddle: Huddle,
  invitedBy: string | null,
  conversation: Conversation | undefined,
  members: Members,
  viewerId: string,
): RingLines {
  const inviter = invitedBy ?? huddle.startedBy;
  const notes: string[] = [];
  if (!conversation) notes.push(GUEST_NOTE);
  const agents = agentIds(huddle);
  const listening = listeningPhrase(agents, members);
  if (listening) {
    notes.push(
      `${listening}: ${agents.length === 1 ? "it hears" : "they hear"} everyone in the huddle.`,
    );
  }
  return {
    heading: `${first(members, inviter)} is inviting you to a huddle`,
    where: ringWhere(huddle, conversation, members, viewerId),
    notes,
  };
}

function ringWhere(
  huddle: Huddle,
  conversation: Conversation | undefined,
  members: Members,
  viewerId: string,
): string {
  if (conversation?.kind === "room") return `in ${roomPlace(conversation, members, viewerId)}`;
  if (!conversation && huddle.roomName) return `in #${huddle.roomName}`;
  if (conversation && (conversation.memberIds ?? []).length <= 2) return "Direct message";
  if (huddle.participants.length > 0) return `with ${huddleNames(huddle, members, viewerId)}`;
  return `with ${huddlePlace(huddle, conversation, members, viewerId)}`;
}

/** The title of the sidebar's "Huddles" entry. */
export function entryTitle(liveNow: number, laterToday: number): string {
  const parts: string[] = [];
  if (liveNow > 0) parts.push(`${liveNow} live now`);
  if (laterToday > 0) parts.push(`${laterToday} later today`);
  return parts.length ? parts.join(" · ") : "Huddles";
}

/** The title of a room's huddle marker in the sidebar. */
export function markerTitle(
  huddle: Pick<Huddle, "participants">,
  inIt: boolean,
  members: Members,
  viewerId: string,
): string {
  if (inIt) return "You're in this huddle";
  if (huddle.participants.length > 0)
    return `Huddle with ${huddleNames(huddle, members, viewerId)}`;
  return "Huddle";
}
