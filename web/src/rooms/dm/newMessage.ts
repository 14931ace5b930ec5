// The new-message list: who shows, in which order and under which heading, and what the start
// button says for the people chosen.
import { firstName } from "../../lib/dates";
import type { Conversation, Member } from "../../lib/live";
import type { Relay } from "../../relays";

export const RECENT_LIMIT = 5;

export type RowGroup = "Recent" | "Everyone" | "People" | "Relays" | null;

export type NewMessageRow =
  | { kind: "self"; id: string; member: Member; group: null }
  | { kind: "person"; id: string; member: Member; group: RowGroup }
  | { kind: "relay"; id: string; relay: Relay; group: "Relays" };

/** Lower-cased, without a leading "@". */
export function normalizeQuery(query: string): string {
  return query.trim().toLowerCase().replace(/^@/, "");
}

function matches(m: Member, q: string): boolean {
  if (!q) return true;
  return (
    m.displayName.toLowerCase().includes(q) ||
    (m.handle ?? "").toLowerCase().includes(q) ||
    (typeof m.title === "string" && m.title.toLowerCase().includes(q))
  );
}

function relayMatches(r: Relay, q: string): boolean {
  return !q || r.name.toLowerCase().includes(q) || (r.handle ?? "").toLowerCase().includes(q);
}

const stamp = (c: Conversation) =>
  Date.parse((c.lastReadAt ?? (c.createdAt as string | undefined)) || "") || 0;

/** The other people of the user's direct messages, most recently read first, at most five. */
export function recentPeople(
  conversations: Iterable<Conversation>,
  member: (id: string) => Member | undefined,
  meId: string | null | undefined,
): Member[] {
  const dms = [...conversations].filter((c) => c.kind === "dm").sort((a, b) => stamp(b) - stamp(a));
  const seen = new Set<string>();
  const out: Member[] = [];
  for (const c of dms) {
    for (const id of c.memberIds ?? []) {
      if (id === meId || seen.has(id)) continue;
      seen.add(id);
      const m = member(id);
      if (!m || m.kind !== "human" || m.removedAt || m.hidden) continue;
      out.push(m);
      if (out.length === RECENT_LIMIT) return out;
    }
  }
  return out;
}

export interface RowsInput {
  query: string;
  me: Member | undefined;
  /** The workspace's people other than the user, by name. */
  people: readonly Member[];
  recent: readonly Member[];
  relays: readonly Relay[];
  /** Whether notes to self exist on this server (feature "notes"). */
  notes: boolean;
}

export function newMessageRows(input: RowsInput): NewMessageRow[] {
  const q = normalizeQuery(input.query);
  const rows: NewMessageRow[] = [];
  const me = input.me;
  if (input.notes && me && (matches(me, q) || "you".startsWith(q))) {
    rows.push({ kind: "self", id: me.id, member: me, group: null });
  }
  if (!q) {
    const recentIds = new Set(input.recent.map((m) => m.id));
    for (const m of input.recent)
      rows.push({ kind: "person", id: m.id, member: m, group: "Recent" });
    for (const m of input.people) {
      if (!recentIds.has(m.id))
        rows.push({ kind: "person", id: m.id, member: m, group: "Everyone" });
    }
  } else {
    for (const m of input.people) {
      if (matches(m, q)) rows.push({ kind: "person", id: m.id, member: m, group: "People" });
    }
  }
  for (const r of input.relays) {
    if (relayMatches(r, q)) rows.push({ kind: "relay", id: r.id, relay: r, group: "Relays" });
  }
  return rows;
}

/** The direct message (no purpose) with exactly the user and these people, if there is one. */
export function existingDm(
  conversations: Iterable<Conversation>,
  meId: string,
  others: readonly string[],
): Conversation | undefined {
  const want = new Set([meId, ...others]);
  for (const c of conversations) {
    if (c.kind !== "dm" || c.purpose) continue;
    const ids = new Set(c.memberIds ?? []);
    if (ids.size === want.size && [...want].every((id) => ids.has(id))) return c;
  }
  return undefined;
}

export function startLabel(
  chosen: readonly string[],
  meId: string,
  member: (id: string) => Member | undefined,
  exists: boolean,
): string {
  const others = chosen.filter((id) => id !== meId);
  if (chosen.length === 0) return "Start";
  if (others.length === 0) return "Message yourself";
  if (exists) return "Open conversation";
  if (others.length === 1) return `Message ${firstName(member(others[0]!)?.displayName)}`;
  return `Start a group of ${others.length + 1}`;
}

export function footHint(chosenCount: number): string {
  return chosenCount > 1
    ? "A group conversation. You can bring agents in once it's started."
    : "Pick a few people for a group.";
}
