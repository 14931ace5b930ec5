// Look-ups over the workspace state: names, titles, agents and their access, run tickets and
// the room directory. Results derived from a whole map are cached per snapshot of that map.
import { nameList } from "../dates";
import type { Conversation, Gateway, Member, Run } from "./types";

type Members = ReadonlyMap<string, Member>;

export const REMOVED_MEMBER = "Removed member";

/** A member's display name; "Removed member" when unknown or empty. */
export function displayName(members: Members, id: string | null | undefined): string {
  const name = id ? members.get(id)?.displayName : undefined;
  return name || REMOVED_MEMBER;
}

/** The first word of a display name; "Someone" when there is none. */
export function firstName(name: string | null | undefined): string {
  return name?.trim().split(/\s+/)[0] || "Someone";
}

/** "A", "A and B", "A, B and C"; each name isolated. */
export function joinNames(names: readonly string[]): string {
  return nameList(names);
}

export function isAgentConversation(c: Conversation): boolean {
  return c.purpose === "agent_pair" || c.purpose === "agent_chat";
}

/** What a conversation is called for this viewer. */
export function conversationTitle(c: Conversation, members: Members, viewerId: string): string {
  const name = (id: string) => members.get(id)?.displayName;
  const others = (c.memberIds ?? []).filter((id) => id !== viewerId);
  if (c.kind === "room") return c.name ?? "";
  switch (c.purpose) {
    case "notes":
      return `${name(viewerId) ?? ""} (you)`;
    case "relay_dm":
      return c.relay?.name || "Deleted relay";
    case "agent_chat": {
      const agents = (c.agents ?? []).map((a) => name(a.memberId) || "Removed agent");
      return agents.length ? joinNames(agents) : "Agents";
    }
    case "agent_pair":
      return `${[viewerId, ...others].map((id) => firstName(name(id))).join(" ↔ ")} · agents`;
  }
  if (c.kind === "agent") return (c.agentId && name(c.agentId)) || "Removed agent";
  return others.length ? joinNames(others.map((id) => firstName(name(id)))) : "Just you";
}

/** The other members of a conversation that the store knows. */
export function dmOthers(c: Conversation, members: Members, viewerId: string): Member[] {
  return (c.memberIds ?? [])
    .filter((id) => id !== viewerId)
    .map((id) => members.get(id))
    .filter((m): m is Member => !!m);
}

/** The viewer's own chat (kind "agent") with an agent. */
export function agentChat(
  conversations: Iterable<Conversation>,
  agentId: string,
): Conversation | undefined {
  for (const c of conversations) if (c.kind === "agent" && c.agentId === agentId) return c;
  return undefined;
}

const byName = (a: Member, b: Member) => a.displayName.localeCompare(b.displayName);

/** Members that pass `keep`, by display name, worked out once per snapshot of the members. */
function sortedMembers(keep: (m: Member) => boolean) {
  const cache = new WeakMap<Members, Member[]>();
  return (members: Members): Member[] => {
    let list = cache.get(members);
    if (!list) {
      list = [...members.values()].filter(keep).sort(byName);
      cache.set(members, list);
    }
    return list;
  };
}

const visibleAgents = sortedMembers((m) => m.kind === "agent" && !m.hidden);
const viewerAgents = new WeakMap<Members, Map<string, Member[]>>();

/**
 * Agents not hidden, by display name. With a viewer, someone else's stand-in is left out too:
 * only its person may ever see it, whatever the server sent.
 */
export function agentsOf(members: Members, viewerId?: string | null): Member[] {
  const all = visibleAgents(members);
  if (viewerId === undefined) return all;
  let byViewer = viewerAgents.get(members);
  if (!byViewer) viewerAgents.set(members, (byViewer = new Map()));
  const key = viewerId ?? "";
  let list = byViewer.get(key);
  if (!list) {
    list = all.filter((m) => !isOthersStandIn(m, viewerId));
    byViewer.set(key, list);
  }
  return list;
}

/** People who have not left, by display name. */
export const peopleOf = sortedMembers((m) => m.kind === "human" && !m.removedAt);

// ---- Agents ----

interface Share {
  memberId?: string;
  permission?: string;
}

function agentInfo(agent: Member | undefined) {
  return agent?.agent as
    | (Member["agent"] & {
        needsOwnerSince?: string | null;
        maintainers?: string[];
        shareMode?: string;
        shares?: Share[];
      })
    | undefined;
}

/** A stand-in that isn't the viewer's: never listed, used or managed by them. */
export function isOthersStandIn(agent: Member | undefined, viewerId: string | null | undefined) {
  const info = agentInfo(agent);
  return !!info && info.job === "stand_in" && (!viewerId || info.ownerMemberId !== viewerId);
}

/** One with `ownership` "workspace", or one that has lost its owner. */
export function isWorkspaceAgent(agent: Member | undefined): boolean {
  const info = agentInfo(agent);
  return !!info && (info.ownership === "workspace" || !!info.needsOwnerSince);
}

function shareOf(agent: Member, viewerId: string): Share | undefined {
  return agentInfo(agent)?.shares?.find((s) => s.memberId === viewerId);
}

export function canUseAgent(agent: Member | undefined, viewerId: string): boolean {
  const info = agentInfo(agent);
  if (!agent || !info || agent.hidden || isOthersStandIn(agent, viewerId)) return false;
  if (info.ownerMemberId === viewerId || info.shareMode === "everyone") return true;
  return info.shareMode === "people" && !!shareOf(agent, viewerId);
}

export function canManageAgent(agent: Member | undefined, viewer: Member | undefined): boolean {
  const info = agentInfo(agent);
  if (!agent || !info || !viewer || isOthersStandIn(agent, viewer.id)) return false;
  if (info.ownerMemberId === viewer.id || info.maintainers?.includes(viewer.id)) return true;
  if (viewer.role === "owner" && isWorkspaceAgent(agent)) return true;
  return info.shareMode === "people" && shareOf(agent, viewer.id)?.permission === "manage";
}

/** Deciding for an agent as its owner (approvals). */
export function decidesAsOwner(agent: Member | undefined, viewer: Member | undefined): boolean {
  const info = agentInfo(agent);
  if (!info || !viewer || isOthersStandIn(agent, viewer.id)) return false;
  if (info.ownerMemberId === viewer.id && !info.needsOwnerSince) return true;
  return isWorkspaceAgent(agent) && viewer.role === "owner";
}

export function agentGateway(
  members: Members,
  gateways: ReadonlyMap<string, Gateway>,
  agentId: string,
): Gateway | undefined {
  const id = members.get(agentId)?.agent?.gatewayId;
  return id ? gateways.get(id) : undefined;
}

// ---- Runs ----

type Runs = ReadonlyMap<string, Run>;
const ticketIndex = new WeakMap<Runs, Map<string, Run[]>>();

const byCreated = (a: Run, b: Run) => (a.createdAt ?? "").localeCompare(b.createdAt ?? "");

function buildTickets(runs: Runs): Map<string, Run[]> {
  const latest = new Map<string, Run>();
  for (const run of runs.values()) {
    if (run.ephemeral || !run.threadRootId) continue;
    const key = `${run.threadRootId}\u0000${run.agentMemberId}`;
    const held = latest.get(key);
    if (!held || byCreated(held, run) < 0) latest.set(key, run);
  }
  const byThread = new Map<string, Run[]>();
  for (const run of latest.values()) {
    const list = byThread.get(run.threadRootId!) ?? [];
    list.push(run);
    byThread.set(run.threadRootId!, list);
  }
  for (const list of byThread.values()) list.sort(byCreated);
  return byThread;
}

/** The latest run per agent in a thread, oldest first. */
export function ticketsFor(runs: Runs, threadRootId: string): readonly Run[] {
  let index = ticketIndex.get(runs);
  if (!index) {
    index = buildTickets(runs);
    ticketIndex.set(runs, index);
  }
  return index.get(threadRootId) ?? [];
}

export function agentRunning(runs: Runs, agentId: string): Run | undefined {
  for (const run of runs.values()) {
    if (run.agentMemberId === agentId && run.status === "running") return run;
  }
  return undefined;
}

/** The finished run whose answer is this message. */
const replyIndex = new WeakMap<Runs, Map<string, Run>>();

/** The succeeded run that wrote a reply; indexed once per snapshot, as every row asks. */
export function runForReply(runs: Runs, messageId: string): Run | undefined {
  let index = replyIndex.get(runs);
  if (!index) {
    index = new Map();
    for (const run of runs.values()) {
      if (run.status === "succeeded" && run.replyMessageId) index.set(run.replyMessageId, run);
    }
    replyIndex.set(runs, index);
  }
  return index.get(messageId);
}

// ---- Room directory ----

export interface RoomEntry {
  id: string;
  name: string;
  private: boolean;
  joined: boolean;
}

export interface BrowseRoom {
  id: string;
  name?: string;
}

/** Joined rooms with a name and the rooms one could join, by name. */
export function roomDirectory(
  joined: Iterable<Conversation>,
  browse: readonly BrowseRoom[],
): RoomEntry[] {
  const out = new Map<string, RoomEntry>();
  for (const c of joined) {
    if (c.kind === "room" && c.name) {
      out.set(c.id, { id: c.id, name: c.name, private: !!c.private, joined: true });
    }
  }
  for (const r of browse) {
    if (!out.has(r.id) && r.name) {
      out.set(r.id, { id: r.id, name: r.name, private: false, joined: false });
    }
  }
  return [...out.values()].sort((a, b) => a.name.localeCompare(b.name));
}

/** The ids of the joined rooms, as one comparable key. */
export function joinedRoomsKey(conversations: Iterable<Conversation>): string {
  const ids: string[] = [];
  for (const c of conversations) if (c.kind === "room") ids.push(c.id);
  return ids.sort().join("\n");
}
