// Who can open a file: worked out from the conversation it was shared in, at the time it was
// shared (an agent let into a private room later reads only what came after).
import type { Conversation, Member } from "../../lib/live";
import { firstName, joinNames } from "../../lib/live/lookups";

export type AccessScope = "workspace" | "conversation" | "private";

export interface FileAccess {
  scope: AccessScope;
  /** "Only the people in #design", "Everyone in Acme"… */
  label: string;
  /** For narrow places: "#design", "You & Rina", "Private". */
  short: string;
  /** "#design, a private room", "DM with Rina", "your notes to self"… */
  where: string;
  /** The label names the whole workspace. */
  everyone: boolean;
  people: Member[];
  agents: Member[];
  /** What agents may do with it. */
  agentsLine: string;
}

export interface AccessInput {
  /** The file's conversation; unknown when the viewer can't see it. */
  conversation: Conversation | null | undefined;
  /** When the file was shared; now when not known yet. */
  sharedAt?: string | null;
  workspaceName: string;
  viewerId: string;
  members: ReadonlyMap<string, Member>;
  now?: number;
}

const NEVER_BROWSE = "Agents never browse Files on their own.";

interface ConversationAgent {
  memberId: string;
  visibleFrom?: string | null;
}

const isPerson = (m: Member | undefined): m is Member => !!m && m.kind === "human" && !m.removedAt;
const isAgent = (m: Member | undefined): m is Member => !!m && m.kind === "agent" && !m.hidden;

function conversationAgents(c: Conversation): ConversationAgent[] {
  const listed = (c as { agents?: unknown }).agents;
  const agents = Array.isArray(listed)
    ? (listed as ConversationAgent[]).filter((a) => typeof a?.memberId === "string")
    : [];
  return agents;
}

/** The conversation's agents that could read something shared at `at`. */
function agentsReading(
  c: Conversation,
  members: ReadonlyMap<string, Member>,
  at: number,
): Member[] {
  const found = new Map<string, Member>();
  for (const entry of conversationAgents(c)) {
    const from = entry.visibleFrom ? Date.parse(entry.visibleFrom) : NaN;
    if (entry.visibleFrom && !(from <= at)) continue;
    const agent = members.get(entry.memberId);
    if (isAgent(agent)) found.set(agent.id, agent);
  }
  // Agents listed only as members read everything there.
  for (const id of c.memberIds ?? []) {
    const member = members.get(id);
    if (isAgent(member) && !conversationAgents(c).some((a) => a.memberId === id))
      found.set(id, member);
  }
  return [...found.values()];
}

function askedLine(agents: Member[], place: string): string {
  const who = agents.length
    ? `${joinNames(agents.map((a) => a.displayName))} can read it, only when asked in ${place}.`
    : "No agent can read it.";
  return `${who} ${NEVER_BROWSE}`;
}

function peopleIn(c: Conversation, members: ReadonlyMap<string, Member>): Member[] {
  return (c.memberIds ?? []).map((id) => members.get(id)).filter(isPerson);
}

export function fileAccess(input: AccessInput): FileAccess {
  const { conversation: c, members, viewerId, workspaceName } = input;
  const parsed = input.sharedAt ? Date.parse(input.sharedAt) : NaN;
  const at = Number.isNaN(parsed) ? (input.now ?? Date.now()) : parsed;

  if (!c) {
    return {
      scope: "private",
      label: "Only the people in it",
      short: "Private",
      where: "a conversation",
      everyone: false,
      people: [],
      agents: [],
      agentsLine: NEVER_BROWSE,
    };
  }

  if (c.kind === "room") {
    const room = `#${c.name ?? ""}`;
    const people = peopleIn(c, members);
    if (c.private) {
      const agents = agentsReading(c, members, at);
      return {
        scope: "conversation",
        label: `Only the people in ${room}`,
        short: room,
        where: `${room}, a private room`,
        everyone: false,
        people,
        agents,
        agentsLine: askedLine(agents, "this room"),
      };
    }
    const inRoom = new Set(c.memberIds ?? []);
    const workspacePeople = [...members.values()].filter(isPerson);
    const everyone = workspacePeople.every((p) => inRoom.has(p.id));
    return {
      scope: "workspace",
      label: everyone ? `Everyone in ${workspaceName}` : `Everyone in ${room}`,
      short: room,
      where: room,
      everyone,
      people,
      agents: [...members.values()].filter(isAgent),
      agentsLine: "Agents can read it when someone asks them to, in any room or chat.",
    };
  }

  const me = members.get(viewerId);
  const viewer = isPerson(me) ? [me] : [];

  if (c.kind === "agent" || c.purpose === "agent_chat") {
    const ids = c.agentId ? [c.agentId] : conversationAgents(c).map((a) => a.memberId);
    const agents = ids.map((id) => members.get(id)).filter(isAgent);
    const name = joinNames(agents.map((a) => a.displayName)) || "an agent";
    return {
      scope: "private",
      label: "Only you",
      short: "Only you",
      where: `Your chat with ${name}`,
      everyone: false,
      people: viewer,
      agents,
      agentsLine: `${name} can read it, only when you ask in your chat.`,
    };
  }

  const others = (c.memberIds ?? [])
    .filter((id) => id !== viewerId)
    .map((id) => members.get(id))
    .filter(isPerson);
  const names = others.map((m) => firstName(m.displayName));
  const agents = agentsReading(c, members, at);
  const ampersand =
    names.length > 1 ? `${names.slice(0, -1).join(", ")} & ${names[names.length - 1]}` : names[0];
  return {
    // A DM with nobody else is the viewer's notes: nobody else can ever see it.
    scope: names.length ? "conversation" : "private",
    label: names.length ? `Only you and ${ampersand}` : "Only you",
    short: names.length ? `You & ${names.join(", ")}` : "Only you",
    where: names.length ? `DM with ${names.join(", ")}` : "your notes to self",
    everyone: false,
    people: [...viewer, ...others],
    agents,
    agentsLine: askedLine(agents, "this DM"),
  };
}
