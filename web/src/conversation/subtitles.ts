// The lines under a conversation's title, and who takes part in it.
import type { Conversation, Member } from "../lib/live";
import { joinNames } from "../lib/live/lookups";

const WORDS = [
  "zero",
  "one",
  "two",
  "three",
  "four",
  "five",
  "six",
  "seven",
  "eight",
  "nine",
  "ten",
];

/** "three" up to ten, digits beyond. */
export function numberWord(n: number): string {
  return WORDS[n] ?? String(n);
}

/** "1 person", "3 people"; "1 agent", "2 agents". */
export function counted(n: number, one: string, many: string): string {
  return `${n} ${n === 1 ? one : many}`;
}

/** "{n} person/people" plus ", {m} agent(s)" when there are agents. */
export function peopleSummary(people: number, agents: number): string {
  const base = counted(people, "person", "people");
  return agents > 0 ? `${base}, ${counted(agents, "agent", "agents")}` : base;
}

/** The user only reads along: an observer, or someone who can't post. */
export function watchesOnly(c: Conversation, meId: string | null | undefined): boolean {
  return c.canPost === false || (!!meId && (c.observerIds ?? []).includes(meId));
}

export interface Participants {
  people: Member[];
  agents: Member[];
}

/** Members and agents of a conversation without duplicates, people first; unknown ids left out. */
export function participantsOf(
  c: Conversation,
  member: (id: string) => Member | undefined,
): Participants {
  const seen = new Set<string>();
  const people: Member[] = [];
  const agents: Member[] = [];
  const ids = [...(c.memberIds ?? []), ...(c.agents ?? []).map((a) => a.memberId)];
  for (const id of ids) {
    if (seen.has(id)) continue;
    seen.add(id);
    const m = member(id);
    if (!m) continue;
    (m.kind === "agent" ? agents : people).push(m);
  }
  return { people, agents };
}

export interface DmSubtitleInput {
  conversation: Conversation;
  meId: string | null | undefined;
  participants: Participants;
  /** The other person of a one-to-one conversation with a person, else null. */
  person: Member | null;
  /** "Online", "Away" or "Offline"; null while presence can't be told. */
  presence: string | null;
}

export function dmSubtitle({
  conversation: c,
  meId,
  participants,
  person,
  presence,
}: DmSubtitleInput): string {
  if (c.purpose === "notes") return "Just you · only you can see this";
  if (person && presence) {
    const title = typeof person.title === "string" ? person.title.trim() : "";
    return title ? `${presence} · ${title}` : presence;
  }
  if (c.purpose === "relay_dm") {
    return c.relay ? `Relay · @${c.relay.handle ?? c.relay.name}` : "Relay · deleted";
  }
  if (c.purpose === "agent_chat") {
    const n = participants.agents.length;
    const line = `Direct message · ${counted(n, "agent", "agents")} talking`;
    return watchesOnly(c, meId) ? `${line} · you're watching` : line;
  }
  const people = participants.people.length;
  const who =
    people <= 1
      ? "only you can see this"
      : people === 2
        ? "only you two can see this"
        : `only the ${numberWord(people)} of you can see this`;
  const agents = participants.agents.map((a) => a.displayName);
  return `Direct message · ${who}${agents.length ? ` and ${joinNames(agents)}` : ""}`;
}

export interface RoomSubtitleInput {
  topic: string | null | undefined;
  archived: boolean;
  private: boolean;
  people: number;
  /** The room's agents for a private room, else the agents the user can use. */
  agents: number;
  compact: boolean;
}

export function roomSubtitle(input: RoomSubtitleInput): string {
  const topic = input.topic?.trim() ?? "";
  if (input.compact) return topic;
  const parts: string[] = [];
  if (topic) parts.push(topic);
  if (input.archived) parts.push("Archived");
  if (input.private) parts.push("Private");
  parts.push(peopleSummary(input.people, input.agents));
  return parts.join(" · ");
}
