// What the search dialog finds without asking the server: the index over conversations and
// members (their text lower-cased once per change of the store's maps), the groups for a query,
// snippets and marks. Matching is plain index search, so no typed text ever becomes a pattern.
import {
  conversationTitle,
  firstName,
  type Conversation,
  type Member,
  type WorkspaceState,
} from "../lib/live";

export type SearchFilter = "all" | "messages" | "conversations" | "members";

export const FILTERS: readonly { id: SearchFilter; label: string }[] = [
  { id: "all", label: "All" },
  { id: "messages", label: "Messages" },
  { id: "conversations", label: "Rooms & DMs" },
  { id: "members", label: "People & agents" },
];

/** Tab and Shift+Tab move through the filters, wrapping. */
export function nextFilter(filter: SearchFilter, back: boolean): SearchFilter {
  const at = FILTERS.findIndex((f) => f.id === filter);
  const n = FILTERS.length;
  return FILTERS[(at + (back ? n - 1 : 1)) % n]!.id;
}

export interface ParsedQuery {
  /** The whole query, trimmed and lower-cased. */
  lower: string;
  /** The handle after "from:@", lower-cased, when the query starts with one. */
  from: string | null;
  /** The text without the "from:@handle" part, lower-cased. */
  text: string;
}

const FROM = "from:@";

/** Reads "from:@handle rest": the handle ends at the first space. */
export function parseQuery(raw: string): ParsedQuery {
  const lower = raw.trim().toLowerCase();
  if (!lower.startsWith(FROM)) return { lower, from: null, text: lower };
  const rest = lower.slice(FROM.length);
  const space = rest.search(/\s/);
  const handle = space < 0 ? rest : rest.slice(0, space);
  const text = space < 0 ? "" : rest.slice(space).trim();
  return { lower, from: handle || null, text };
}

// ---- The index ----

export interface ConversationEntry {
  kind: "conversation";
  conversation: Conversation;
  title: string;
  subtitle: string;
  /** Title and subtitle, lower-cased. */
  hay: string;
}

export interface MemberEntry {
  kind: "agent" | "person";
  member: Member;
  title: string;
  subtitle: string;
  /** Lower-cased handle, for "from:@". */
  handle: string;
  /** Name, handle and subtitle, lower-cased. */
  hay: string;
}

export interface SearchIndex {
  conversations: ConversationEntry[];
  agents: MemberEntry[];
  people: MemberEntry[];
}

/** An agent the workspace still has: the search offers it by its own entry. */
function livingAgent(members: ReadonlyMap<string, Member>, id: string | null | undefined) {
  const m = id ? members.get(id) : undefined;
  return !!m && m.kind === "agent" && !m.hidden && !m.removedAt;
}

function conversationEntry(
  c: Conversation,
  members: ReadonlyMap<string, Member>,
  viewerId: string,
): ConversationEntry | null {
  const title = conversationTitle(c, members, viewerId);
  let shown: string;
  let subtitle: string;
  if (c.kind === "room") {
    shown = `#${title}`;
    subtitle = c.topic ?? "";
  } else if (c.kind === "agent") {
    if (livingAgent(members, c.agentId)) return null;
    shown = title;
    subtitle = "Private chat · only you can see this";
  } else {
    shown = title;
    const agents = (c.agents ?? [])
      .map((a) => members.get(a.memberId)?.displayName)
      .filter((name): name is string => !!name);
    subtitle = agents.length ? `Direct message · with ${agents.join(", ")}` : "Direct message";
  }
  return {
    kind: "conversation",
    conversation: c,
    title: shown,
    subtitle,
    hay: `${shown}\n${subtitle}`.toLowerCase(),
  };
}

function memberEntry(
  m: Member,
  members: ReadonlyMap<string, Member>,
  viewerId: string,
): MemberEntry {
  const handle = m.handle ?? "";
  let subtitle = handle ? `@${handle}` : "";
  if (m.kind === "agent") {
    const info = m.agent as { purpose?: unknown; ownerMemberId?: string | null } | undefined;
    if (typeof info?.purpose === "string" && info.purpose.trim()) {
      subtitle += ` · ${info.purpose.trim()}`;
    }
    const owner = info?.ownerMemberId ? members.get(info.ownerMemberId) : undefined;
    if (owner) subtitle += ` · ${firstName(owner.displayName)}'s`;
  } else if (m.id === viewerId) {
    subtitle += " · you";
  }
  const title = m.displayName || handle;
  return {
    kind: m.kind === "agent" ? "agent" : "person",
    member: m,
    title,
    subtitle,
    handle: handle.toLowerCase(),
    hay: `${title}\n${handle}\n${subtitle}`.toLowerCase(),
  };
}

type IndexInput = Pick<WorkspaceState, "conversations" | "members">;

// Built once per pair of map snapshots: the store hands out new maps only when they change.
const cache = new WeakMap<
  ReadonlyMap<string, Conversation>,
  WeakMap<ReadonlyMap<string, Member>, { viewerId: string; index: SearchIndex }>
>();

// The store replaces only the records that change, so a new map mostly holds the same records:
// their entries are kept. A conversation's entry reads other members (titles, agents' names),
// so it is kept only while the members map is the same; a member's reads only its owner.
const conversationEntries = new WeakMap<
  Conversation,
  { members: ReadonlyMap<string, Member>; viewerId: string; entry: ConversationEntry | null }
>();
const memberEntries = new WeakMap<
  Member,
  { owner: Member | undefined; viewerId: string; entry: MemberEntry }
>();

function ownerOf(m: Member, members: ReadonlyMap<string, Member>): Member | undefined {
  if (m.kind !== "agent") return undefined;
  const id = (m.agent as { ownerMemberId?: string | null } | undefined)?.ownerMemberId;
  return id ? members.get(id) : undefined;
}

function heldMemberEntry(
  m: Member,
  members: ReadonlyMap<string, Member>,
  viewerId: string,
): MemberEntry {
  const owner = ownerOf(m, members);
  const held = memberEntries.get(m);
  if (held && held.owner === owner && held.viewerId === viewerId) return held.entry;
  const entry = memberEntry(m, members, viewerId);
  memberEntries.set(m, { owner, viewerId, entry });
  return entry;
}

/** The index of the store's conversations and members, reused while their maps stay the same. */
export function searchIndex(
  state: IndexInput,
  viewerId: string,
  agents: readonly Member[],
  people: readonly Member[],
): SearchIndex {
  let byMembers = cache.get(state.conversations);
  if (!byMembers) {
    byMembers = new WeakMap();
    cache.set(state.conversations, byMembers);
  }
  const held = byMembers.get(state.members);
  if (held && held.viewerId === viewerId) return held.index;
  const conversations: ConversationEntry[] = [];
  for (const c of state.conversations.values()) {
    const kept = conversationEntries.get(c);
    let entry: ConversationEntry | null;
    if (kept && kept.members === state.members && kept.viewerId === viewerId) {
      entry = kept.entry;
    } else {
      entry = conversationEntry(c, state.members, viewerId);
      conversationEntries.set(c, { members: state.members, viewerId, entry });
    }
    if (entry) conversations.push(entry);
  }
  const index: SearchIndex = {
    conversations,
    agents: agents.map((m) => heldMemberEntry(m, state.members, viewerId)),
    people: people.map((m) => heldMemberEntry(m, state.members, viewerId)),
  };
  byMembers.set(state.members, { viewerId, index });
  return index;
}

/** The entry of one conversation, for the Recent list. */
export function recentEntries(index: SearchIndex, ids: readonly string[]): ConversationEntry[] {
  const byId = new Map(index.conversations.map((e) => [e.conversation.id, e] as const));
  const out: ConversationEntry[] = [];
  for (const id of ids) {
    const entry = byId.get(id);
    if (entry) out.push(entry);
    if (out.length === 3) break;
  }
  return out;
}

// ---- Groups ----

export interface LocalGroups {
  conversations: ConversationEntry[];
  members: MemberEntry[];
}

/** The groups found in the index; scoped searches look at messages only. */
export function localGroups(
  index: SearchIndex,
  query: ParsedQuery,
  filter: SearchFilter,
  scoped: boolean,
): LocalGroups {
  const none: LocalGroups = { conversations: [], members: [] };
  if (!query.lower || scoped) return none;
  const q = query.lower;
  const conversations =
    filter === "all" || filter === "conversations"
      ? index.conversations.filter((e) => e.hay.includes(q))
      : [];
  let members: MemberEntry[] = [];
  if (filter === "all" || filter === "members") {
    const from = query.from;
    const matches = (e: MemberEntry) => e.hay.includes(q) || (from !== null && e.handle === from);
    members = [...index.agents.filter(matches), ...index.people.filter(matches)];
  }
  return { conversations, members };
}

/** Whether messages are searched at all for this query and filter. */
export function searchesMessages(query: ParsedQuery, filter: SearchFilter): boolean {
  return !!query.lower && (filter === "all" || filter === "messages");
}

// ---- Snippets and marks ----

/** Lower-cases without changing the length, so an index in it is an index in the text. */
export function foldCase(text: string): string {
  let out = "";
  for (const ch of text) {
    const lower = ch.toLowerCase();
    out += lower.length === ch.length ? lower : ch;
  }
  return out;
}

/**
 * The part of a message body shown under its row: from the start when the query is in the
 * first 40 characters or absent (110 characters), else 30 before the match and 80 from it.
 */
export function snippet(plain: string, textQuery: string): string {
  const at = textQuery ? foldCase(plain).indexOf(foldCase(textQuery)) : -1;
  if (at < 40) return plain.length > 110 ? `${plain.slice(0, 110)}…` : plain;
  const end = at + 80;
  return `…${plain.slice(at - 30, end)}${end < plain.length ? "…" : ""}`;
}

export interface MarkedText {
  before: string;
  match: string;
  after: string;
}

/** The text split around the first occurrence of the query, case-insensitive; null when absent. */
export function markFirst(text: string, query: string): MarkedText | null {
  if (!query) return null;
  const at = foldCase(text).indexOf(foldCase(query));
  if (at < 0) return null;
  return {
    before: text.slice(0, at),
    match: text.slice(at, at + query.length),
    after: text.slice(at + query.length),
  };
}

// ---- Keys ----

/** The scroll position that keeps a row in view, 30 px clear above and 8 px below. */
export function keepInView(
  rowTop: number,
  rowHeight: number,
  scrollTop: number,
  viewHeight: number,
): number {
  if (rowTop - 30 < scrollTop) return Math.max(0, rowTop - 30);
  if (rowTop + rowHeight + 8 > scrollTop + viewHeight) return rowTop + rowHeight + 8 - viewHeight;
  return scrollTop;
}
