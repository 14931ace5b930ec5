// The rules every memory screen shares: kinds, sources, roles, dates, replaced chains, the
// list filter, who a memory names, matching words, the chat panel's lists and places.
// Pure: everything a rule needs comes in as a parameter.
import { type DateInput, dayDiff, nameList, shortMonth, timeOfDay, toDate } from "../../lib/dates";
import type { Conversation } from "../../lib/api/types";
import type { IconName } from "../../ui/icons/names";
import type { Episode, EpisodeKind, MemoryKind, MemoryRecord, MemoryScope } from "./types";

// ---------------------------------------------------------------------------------------------
// Kinds

export interface KindInfo {
  label: string;
  plural: string;
  icon: IconName;
}

/** Memory kinds in the order they are listed everywhere. */
export const MEMORY_KINDS: readonly MemoryKind[] = [
  "fact",
  "preference",
  "decision",
  "commitment",
  "procedure",
  "person",
];

export const MEMORY_KIND_INFO: Readonly<Record<MemoryKind, KindInfo>> = {
  fact: { label: "Fact", plural: "Facts", icon: "info" },
  preference: { label: "Preference", plural: "Preferences", icon: "heart" },
  decision: { label: "Decision", plural: "Decisions", icon: "circle-check" },
  commitment: { label: "Commitment", plural: "Commitments", icon: "calendar-check" },
  procedure: { label: "Procedure", plural: "Procedures", icon: "list-ordered" },
  person: { label: "Person", plural: "People", icon: "user" },
};

/** A memory's kind; "fact" when absent or unknown. */
export function memoryKind(memory: Pick<MemoryRecord, "kind">): MemoryKind {
  const kind = memory.kind;
  return kind && (MEMORY_KINDS as readonly string[]).includes(kind) ? (kind as MemoryKind) : "fact";
}

export function kindInfo(kind: string | null | undefined): KindInfo {
  return MEMORY_KIND_INFO[memoryKind({ kind })];
}

export const EPISODE_KINDS: readonly EpisodeKind[] = [
  "huddle",
  "thread",
  "chat",
  "agent_chat",
  "room_day",
];

export const EPISODE_KIND_INFO: Readonly<Record<EpisodeKind, KindInfo>> = {
  huddle: { label: "Huddle", plural: "Huddles", icon: "headphones" },
  thread: { label: "Thread", plural: "Threads", icon: "messages-square" },
  chat: { label: "Conversation", plural: "Conversations", icon: "message-square" },
  agent_chat: { label: "Chat between agents", plural: "Agent chats", icon: "bot" },
  room_day: { label: "Day in a room", plural: "Days in rooms", icon: "hash" },
};

/** An episode's kind; "chat" when absent or unknown. */
export function episodeKind(kind: string | null | undefined): EpisodeKind {
  return kind && (EPISODE_KINDS as readonly string[]).includes(kind)
    ? (kind as EpisodeKind)
    : "chat";
}

export function episodeKindInfo(kind: string | null | undefined): KindInfo {
  return EPISODE_KIND_INFO[episodeKind(kind)];
}

// ---------------------------------------------------------------------------------------------
// Sources, scopes and states

export type SourceClass = "learned" | "added" | "migration" | "saved";

export function sourceClass(memory: Pick<MemoryRecord, "source">): SourceClass {
  switch (memory.source) {
    case "learned":
      return "learned";
    case "person":
      return "added";
    case "migration":
      return "migration";
    default:
      return "saved";
  }
}

const SCOPES: readonly MemoryScope[] = ["owner", "workspace", "project", "conversation", "episode"];

/** A memory's scope; "owner" when absent or unknown. */
export function memoryScope(memory: Pick<MemoryRecord, "scope">): MemoryScope {
  const scope = memory.scope as MemoryScope | null | undefined;
  return scope && SCOPES.includes(scope) ? scope : "owner";
}

/** No run gets a memory whose expiry is not after now. */
export function isExpired(memory: Pick<MemoryRecord, "expiresAt">, now: Date): boolean {
  const at = toDate(memory.expiresAt);
  return !!at && at.getTime() <= now.getTime();
}

/** Needs review from before per-person memory, or someone asked for a check. */
export function needsCheck(memory: Pick<MemoryRecord, "needsReview" | "flaggedBy">): boolean {
  return !!memory.needsReview || !!memory.flaggedBy;
}

// ---------------------------------------------------------------------------------------------
// Roles

export type EpisodeRole = "answered" | "asked" | "mentioned" | "listened" | "present";

const ROLE_ORDER: readonly EpisodeRole[] = ["answered", "asked", "mentioned", "listened"];

export const EPISODE_ROLE_LABELS: Readonly<Record<EpisodeRole, string>> = {
  answered: "It answered",
  asked: "It asked",
  mentioned: "Mentioned",
  listened: "Listened in",
  present: "Was there",
};

/** What the agent did in an episode: the first role found in this order, else "present". */
export function episodeRole(roles: readonly string[] | null | undefined): EpisodeRole {
  return ROLE_ORDER.find((role) => roles?.includes(role)) ?? "present";
}

export function episodeRoleLabel(roles: readonly string[] | null | undefined): string {
  return EPISODE_ROLE_LABELS[episodeRole(roles)];
}

/** A person's role in an episode: "answered", "asked", "mentioned", "listened", "was there". */
export function personRole(role: string | null | undefined): string {
  return role && (ROLE_ORDER as readonly string[]).includes(role) ? role : "was there";
}

// ---------------------------------------------------------------------------------------------
// Dates

/** "5 Mar", or "5 Mar 2025" in another year. */
export function memoryDate(value: DateInput, now: Date = new Date()): string {
  const d = toDate(value);
  if (!d) return "";
  const year = d.getFullYear() === now.getFullYear() ? "" : ` ${d.getFullYear()}`;
  return `${d.getDate()} ${shortMonth(d)}${year}`;
}

/** "5 Mar, 14:05". */
export function memoryDateTime(value: DateInput, now: Date = new Date()): string {
  const d = toDate(value);
  return d ? `${memoryDate(d, now)}, ${timeOfDay(d)}` : "";
}

/** "5 Mar, 14:05–15:10" within one day, else "5 Mar, 14:05 – 6 Mar, 09:00". */
export function memorySpan(start: DateInput, end: DateInput, now: Date = new Date()): string {
  const a = toDate(start);
  const b = toDate(end);
  if (!a) return memoryDateTime(b, now);
  if (!b) return memoryDateTime(a, now);
  if (dayDiff(a, b) === 0) return `${memoryDateTime(a, now)}–${timeOfDay(b)}`;
  return `${memoryDateTime(a, now)} – ${memoryDateTime(b, now)}`;
}

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

/** "just now", "5 minutes ago", "an hour ago", "3 hours ago", "yesterday", "4 days ago", or the date. */
export function ago(value: DateInput, now: Date = new Date()): string {
  const d = toDate(value);
  if (!d) return "";
  const ms = Math.max(0, now.getTime() - d.getTime());
  if (ms < 2 * MINUTE) return "just now";
  if (ms < HOUR) return `${Math.floor(ms / MINUTE)} minutes ago`;
  if (ms < 2 * HOUR) return "an hour ago";
  if (ms < DAY) return `${Math.floor(ms / HOUR)} hours ago`;
  if (ms < 2 * DAY) return "yesterday";
  if (ms < 30 * DAY) return `${Math.floor(ms / DAY)} days ago`;
  return memoryDate(d, now);
}

export type EpisodeGroupName = "Today" | "Yesterday" | "This week" | "Earlier";

export interface EpisodeGroup<T extends Pick<Episode, "lastActivityAt"> = Episode> {
  name: EpisodeGroupName;
  episodes: T[];
}

/** The group of an episode by its last activity. */
export function episodeGroupName(
  lastActivityAt: DateInput,
  now: Date = new Date(),
): EpisodeGroupName {
  const d = toDate(lastActivityAt);
  if (!d) return "Earlier";
  const days = dayDiff(d, now);
  if (days <= 0) return "Today";
  if (days === 1) return "Yesterday";
  if (days < 7) return "This week";
  return "Earlier";
}

/** Episodes grouped by last activity, newest first, empty groups left out. */
export function groupEpisodes<T extends Pick<Episode, "lastActivityAt">>(
  episodes: readonly T[],
  now: Date = new Date(),
): EpisodeGroup<T>[] {
  const order: EpisodeGroupName[] = ["Today", "Yesterday", "This week", "Earlier"];
  const sorted = [...episodes].sort((a, b) => time(b.lastActivityAt) - time(a.lastActivityAt));
  return order
    .map((name) => ({
      name,
      episodes: sorted.filter((e) => episodeGroupName(e.lastActivityAt, now) === name),
    }))
    .filter((g) => g.episodes.length > 0);
}

function time(value: DateInput): number {
  return toDate(value)?.getTime() ?? 0;
}

// ---------------------------------------------------------------------------------------------
// Replaced chains

export function isLive(memory: Pick<MemoryRecord, "supersededBy">): boolean {
  return !memory.supersededBy;
}

/** For each live memory, its older versions: breadth-first, newest replacement first, each once. */
export function replacedChains(memories: readonly MemoryRecord[]): Map<string, MemoryRecord[]> {
  const byReplacer = new Map<string, MemoryRecord[]>();
  for (const m of memories) {
    if (!m.supersededBy) continue;
    const list = byReplacer.get(m.supersededBy) ?? [];
    list.push(m);
    byReplacer.set(m.supersededBy, list);
  }
  for (const list of byReplacer.values()) {
    list.sort((a, b) => time(b.supersededAt) - time(a.supersededAt));
  }
  const chains = new Map<string, MemoryRecord[]>();
  for (const live of memories) {
    if (live.supersededBy) continue;
    const seen = new Set<string>([live.id]);
    const older: MemoryRecord[] = [];
    const queue = [live.id];
    while (queue.length) {
      const id = queue.shift()!;
      for (const m of byReplacer.get(id) ?? []) {
        if (seen.has(m.id)) continue;
        seen.add(m.id);
        older.push(m);
        queue.push(m.id);
      }
    }
    if (older.length) chains.set(live.id, older);
  }
  return chains;
}

// ---------------------------------------------------------------------------------------------
// List filter and orders

export type ShowFilter = "all" | "learned" | "saved" | "added" | "review" | "expired";
export type MemoryOrder = "recalled" | "newest";

export interface MemoryFilter {
  query: string;
  /** One kind, or null for all. */
  kind: MemoryKind | null;
  show: ShowFilter;
}

/** "Needs a check" reads as "Everything" while no memory can change. */
export function effectiveShow(show: ShowFilter, anyChangeable: boolean): ShowFilter {
  return show === "review" && !anyChangeable ? "all" : show;
}

/** Whether a memory passes the filter (the show choice as given; see `effectiveShow`). */
export function matchesFilter(
  memory: MemoryRecord,
  filter: MemoryFilter,
  now: Date,
  ignoreKind = false,
): boolean {
  if (!ignoreKind && filter.kind && memoryKind(memory) !== filter.kind) return false;
  const q = filter.query.trim().toLowerCase();
  if (q) {
    const inContent = memory.content.toLowerCase().includes(q);
    const inEpisode = (memory.learnedFrom?.name ?? "").toLowerCase().includes(q);
    if (!inContent && !inEpisode) return false;
  }
  switch (filter.show) {
    case "all":
      return true;
    case "learned":
    case "saved":
    case "added":
      return sourceClass(memory) === filter.show;
    case "review":
      return needsCheck(memory);
    case "expired":
      return isExpired(memory, now);
  }
}

export function orderMemories<T extends MemoryRecord>(
  memories: readonly T[],
  order: MemoryOrder,
): T[] {
  const newest = (a: T, b: T) => time(b.createdAt) - time(a.createdAt);
  return [...memories].sort(
    order === "recalled"
      ? (a, b) => (b.recallCount ?? 0) - (a.recallCount ?? 0) || newest(a, b)
      : newest,
  );
}

/** The memories that pass the filter, ordered; "Needs a check" counts only with something changeable. */
export function filterMemories(
  memories: readonly MemoryRecord[],
  filter: MemoryFilter,
  order: MemoryOrder,
  now: Date,
): MemoryRecord[] {
  const anyChangeable = memories.some((m) => m.canChange);
  const f = { ...filter, show: effectiveShow(filter.show, anyChangeable) };
  return orderMemories(
    memories.filter((m) => matchesFilter(m, f, now)),
    order,
  );
}

/** Count of memories passing the filter but for its kind, by kind (for the kind chips). */
export function kindCounts(
  memories: readonly MemoryRecord[],
  filter: MemoryFilter,
  now: Date,
): Record<MemoryKind, number> {
  const anyChangeable = memories.some((m) => m.canChange);
  const f = { ...filter, show: effectiveShow(filter.show, anyChangeable) };
  const counts = Object.fromEntries(MEMORY_KINDS.map((k) => [k, 0])) as Record<MemoryKind, number>;
  for (const m of memories) if (matchesFilter(m, f, now, true)) counts[memoryKind(m)]++;
  return counts;
}

// ---------------------------------------------------------------------------------------------
// People a memory names

export interface NamedPerson {
  id: string;
  name: string;
}

// Marks count with letters: vowel signs and accents belong to their word in any script.
const WORD_CHAR = /[\p{L}\p{M}\p{N}]/u;

/** Whether `needle` stands in `text` as written, with no letter or digit (any script) beside it. */
export function containsWholeWord(text: string, needle: string): boolean {
  if (!needle) return false;
  for (let at = text.indexOf(needle); at >= 0; at = text.indexOf(needle, at + 1)) {
    const before = at > 0 ? charBefore(text, at) : "";
    const after = String.fromCodePoint(text.codePointAt(at + needle.length) ?? 32);
    if (!WORD_CHAR.test(before) && !WORD_CHAR.test(after)) return true;
  }
  return false;
}

function charBefore(text: string, at: number): string {
  const code = text.charCodeAt(at - 1);
  // A low surrogate: the character is the pair before it.
  if (code >= 0xdc00 && code <= 0xdfff && at >= 2) return text.slice(at - 2, at);
  return text.charAt(at - 1);
}

/**
 * A finder of the people a memory names: a full name (3+ characters), or a first name
 * (3+ characters) that no other person shares, as written and as a whole word.
 */
export function peopleNamer(people: readonly NamedPerson[]): (content: string) => NamedPerson[] {
  const firstCounts = new Map<string, number>();
  const firsts = people.map((p) => p.name.trim().split(/\s+/u)[0] ?? "");
  for (const f of firsts) if (f) firstCounts.set(f, (firstCounts.get(f) ?? 0) + 1);
  const needles = people.map((p, i) => {
    const full = p.name.trim();
    const first = firsts[i]!;
    const list: string[] = [];
    if ([...full].length >= 3) list.push(full);
    if (first !== full && [...first].length >= 3 && firstCounts.get(first) === 1) list.push(first);
    return list;
  });
  return (content) =>
    people.filter((_, i) => needles[i]!.some((needle) => containsWholeWord(content, needle)));
}

export function namedPeople(content: string, people: readonly NamedPerson[]): NamedPerson[] {
  return peopleNamer(people)(content);
}

// ---------------------------------------------------------------------------------------------
// Matching words

export const STOP_WORDS: ReadonlySet<string> = new Set(
  (
    "the and for what did does about with that this from have our are was were you your who how " +
    "when should will can into its there they them then than any all out why where which has had " +
    "not but just been being also tell know"
  ).split(" "),
);

const WORD = /[\p{L}\p{M}\p{N}]+(?:[./-][\p{L}\p{M}\p{N}]+)*/gu;

/** The words of a text that take part in matching, lower-cased, in order (repeats kept). */
export function matchWords(text: string): string[] {
  return (text.match(WORD) ?? [])
    .map((w) => w.toLowerCase())
    .filter((w) => [...w].length >= 3 && !STOP_WORDS.has(w));
}

const ENDINGS = ["ing", "ed", "es", "s", "e"];

/** Drops the first ending the word has and is longer than by more than 3 ("notes" → "note"). */
export function stem(word: string): string {
  const ending = ENDINGS.find((e) => word.endsWith(e) && word.length > e.length + 3);
  return ending ? word.slice(0, -ending.length) : word;
}

/** The message's words that share a stem with a word of the memory, each once, in message order. */
export function matchingWords(message: string, memoryContent: string): string[] {
  const stems = new Set(matchWords(memoryContent).map(stem));
  const out: string[] = [];
  for (const w of matchWords(message)) {
    if (!out.includes(w) && stems.has(stem(w))) out.push(w);
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Here, for you and fresh (the chat panel)

export interface ChatMemoryContext {
  chatId: string;
  viewerId: string;
  /** The viewer owns the agent. */
  isOwner: boolean;
  /** People who may be named, to tell whether a memory names the viewer. */
  people: readonly NamedPerson[];
  now: Date;
  /** Memories being forgotten: hidden everywhere. */
  hidden?: ReadonlySet<string>;
}

export interface ChatMemoryLists {
  here: MemoryRecord[];
  forYou: MemoryRecord[];
}

function newestFirst(a: MemoryRecord, b: MemoryRecord): number {
  return time(b.createdAt) - time(a.createdAt);
}

export function isHere(memory: MemoryRecord, chatId: string): boolean {
  return memory.learnedFrom?.roomId === chatId || memory.roomId === chatId;
}

/** Of the live, unexpired memories: those of this chat, and the rest kept for the viewer. */
export function chatMemoryLists(
  memories: readonly MemoryRecord[],
  ctx: ChatMemoryContext,
): ChatMemoryLists {
  const usable = memories.filter(
    (m) => isLive(m) && !isExpired(m, ctx.now) && !ctx.hidden?.has(m.id),
  );
  const here = usable.filter((m) => isHere(m, ctx.chatId)).sort(newestFirst);
  const namer = peopleNamer(ctx.people);
  const forYou = usable
    .filter((m) => !isHere(m, ctx.chatId))
    .filter((m) => {
      const scope = memoryScope(m);
      if (scope === "conversation" && m.requesterId === ctx.viewerId) return true;
      if (scope === "owner" && ctx.isOwner) return true;
      return namer(m.content).some((p) => p.id === ctx.viewerId);
    })
    .sort((a, b) => Number(!!b.pinned) - Number(!!a.pinned) || newestFirst(a, b));
  return { here, forYou };
}

/** Here-memories created after the panel was last seen and not added by the viewer. */
export function freshMemories(
  here: readonly MemoryRecord[],
  seenAt: DateInput,
  viewerId: string,
): MemoryRecord[] {
  const seen = toDate(seenAt);
  if (!seen) return [];
  return here.filter((m) => time(m.createdAt) > seen.getTime() && m.addedBy !== viewerId);
}

// ---------------------------------------------------------------------------------------------
// Places

export interface Place {
  label: string;
  private: boolean;
}

export interface PlaceLookup {
  conversation(id: string): Conversation | undefined;
  /** A member's display name, when known. */
  memberName(id: string): string | undefined;
  viewerId: string;
  /** A conversation's title for the viewer (for kinds other than rooms and DMs). */
  title(conversation: Conversation): string;
}

/** Where a conversation is, as a memory screen names it, and whether it is private. */
export function placeOf(
  roomId: string | null | undefined,
  fallback: string | null | undefined,
  lookup: PlaceLookup,
): Place {
  const c = roomId ? lookup.conversation(roomId) : undefined;
  if (!c) {
    const label = fallback || "a conversation";
    return { label, private: !label.startsWith("#") };
  }
  if (c.kind === "room") return { label: `#${c.name ?? ""}`, private: !!c.private };
  if (c.kind === "dm") {
    const others = (c.memberIds ?? [])
      .filter((id) => id !== lookup.viewerId)
      .map((id) => lookup.memberName(id))
      .filter((n): n is string => !!n);
    return { label: others.length ? `DM with ${nameList(others)}` : "Your notes", private: true };
  }
  return { label: lookup.title(c), private: true };
}

// ---------------------------------------------------------------------------------------------
// Episode names

/** The quoted part of an episode name ('Thread “Release plan”' → "Release plan"), else the name. */
export function episodeName(name: string | null | undefined): string {
  const text = (name ?? "").trim();
  const m = text.match(/“([^“”]+)”\s*$/u) ?? text.match(/"([^"]+)"\s*$/u);
  return m ? m[1]!.trim() : text;
}
