// Ranking for the suggestion lists: members by handle prefix or name, the @room entry, rooms.
import type { MentionMember, RoomMentionAllowance } from "../types";
import type { RoomEntry } from "../../lib/live";

export const SUGGESTION_LIMIT = 8;

interface Prepared {
  member: MentionMember;
  handle: string;
  name: string;
}

const collator = new Intl.Collator(undefined, { sensitivity: "base" });

// Lower-cased keys and the order (agents first, then by name) are worked out once per list:
// each key press then only scans, stopping at the eighth hit.
const prepared = new WeakMap<readonly MentionMember[], Prepared[]>();

function prepare(members: readonly MentionMember[]): Prepared[] {
  let list = prepared.get(members);
  if (!list) {
    list = members.map((member) => ({
      member,
      handle: member.handle.toLowerCase(),
      name: member.name.toLowerCase(),
    }));
    list.sort(
      (a, b) =>
        Number(a.member.kind !== "agent") - Number(b.member.kind !== "agent") ||
        collator.compare(a.member.name, b.member.name),
    );
    prepared.set(members, list);
  }
  return list;
}

/** Members whose handle starts with the query or whose name contains it: agents first, by name. */
export function rankMembers(
  members: readonly MentionMember[],
  query: string,
  limit = SUGGESTION_LIMIT,
): MentionMember[] {
  const q = query.toLowerCase();
  const out: MentionMember[] = [];
  for (const entry of prepare(members)) {
    if (entry.handle.startsWith(q) || entry.name.includes(q)) {
      out.push(entry.member);
      if (out.length === limit) break;
    }
  }
  return out;
}

const ALIASES = ["channel", "room", "all", "everyone", "here"] as const;

export interface RoomWord {
  word: string;
  label: string;
}

/** The @room entry for this query, when the allowance offers one. */
export function roomWord(query: string, allowance: RoomMentionAllowance | null | undefined) {
  if (!allowance) return null;
  const q = query.toLowerCase();
  const words = allowance.aliases ? ALIASES : (["room"] as const);
  const word = words.find((w) => w.startsWith(q));
  if (!word) return null;
  const n = allowance.people;
  return { word, label: `${word}: notify everyone here (${n} ${n === 1 ? "person" : "people"})` };
}

/** Rooms whose name contains the query: names starting with it, then joined ones, then by name. */
export function rankRooms(
  rooms: readonly RoomEntry[],
  query: string,
  limit = SUGGESTION_LIMIT,
): RoomEntry[] {
  const q = query.toLowerCase();
  const hits: { room: RoomEntry; prefix: boolean }[] = [];
  for (const room of rooms) {
    const name = room.name.toLowerCase();
    if (name.includes(q)) hits.push({ room, prefix: name.startsWith(q) });
  }
  hits.sort(
    (a, b) =>
      Number(b.prefix) - Number(a.prefix) ||
      Number(b.room.joined) - Number(a.room.joined) ||
      collator.compare(a.room.name, b.room.name),
  );
  return hits.slice(0, limit).map((hit) => hit.room);
}
