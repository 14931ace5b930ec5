// What the memory list says about each memory and about the list as a whole. Pure: names and
// places come in through `Namer`.
import { countOf, toDate } from "../../../lib/dates";
import {
  ago,
  episodeKindInfo,
  episodeName,
  isExpired,
  memoryDate,
  memoryScope,
  sourceClass,
  type Place,
} from "../rules";
import type { HiddenCounts, MemoryKind, MemoryRecord, MemoryReview } from "../types";

export interface Namer {
  agentName: string;
  ownerName: string;
  ownerId: string | null;
  viewerId: string;
  isOwner: boolean;
  /** A member's name; "you" for the viewer. */
  who(id: string | null | undefined): string;
  place(roomId: string | null | undefined, label?: string | null): Place;
}

// ---------------------------------------------------------------------------------------------
// The list as a whole

export interface WarningBand {
  text: string;
  link: "Show it" | "Show them";
}

/** The band over the list while changeable memories need a check. */
export function warningBand(
  memories: readonly MemoryRecord[],
  viewerId: string,
  ownerName: string,
): WarningBand | null {
  const changeable = memories.filter((m) => m.canChange);
  const old = changeable.filter((m) => m.needsReview).length;
  const asked = changeable.filter((m) => m.flaggedBy && m.flaggedBy !== viewerId).length;
  if (!old && !asked) return null;
  const parts: string[] = [];
  if (old) {
    const subject = old === 1 ? "One memory is" : `${old} memories are`;
    const whose = old === 1 ? "it's" : "they're";
    parts.push(
      `${subject} from before memory was kept per person and conversation, so ${whose} ${ownerName}'s alone until checked. `,
    );
  }
  if (asked) {
    parts.push(
      asked === 1
        ? "Someone asked you to check one memory. "
        : `People asked you to check ${asked} memories. `,
    );
  }
  // One memory both old and flagged is still one to deal with.
  const distinct = changeable.filter(
    (m) => m.needsReview || (m.flaggedBy && m.flaggedBy !== viewerId),
  ).length;
  parts.push(`Keep, fix or forget ${distinct === 1 ? "it" : "each"}.`);
  return { text: parts.join(""), link: distinct === 1 ? "Show it" : "Show them" };
}

const HIDDEN_REASONS: readonly [keyof HiddenCounts, (owner: string) => string][] = [
  ["owner", (owner) => `${owner}'s own`],
  ["conversation", () => "kept for someone else"],
  ["project", () => "from a project you're not in"],
  ["episode", () => "from conversations you can't read"],
];

/** "and" lists end in " or " here: "A, B or C". */
function orList(items: readonly string[]): string {
  if (items.length <= 1) return items[0] ?? "";
  return `${items.slice(0, -1).join(", ")} or ${items[items.length - 1]}`;
}

/** How many memories the viewer can't see. */
export function hiddenCount(hidden: HiddenCounts | undefined): number {
  if (!hidden) return 0;
  return Object.values(hidden).reduce((sum, v) => sum + (Number(v) > 0 ? Number(v) : 0), 0);
}

/** "{head}: A, B or C." with why the viewer can't see them. */
export function withHiddenReasons(head: string, hidden: HiddenCounts, ownerName: string): string {
  const reasons = HIDDEN_REASONS.filter(([key]) => Number(hidden[key]) > 0).map(([, text]) =>
    text(ownerName),
  );
  return reasons.length ? `${head}: ${orList(reasons)}.` : `${head}.`;
}

/** The number of memories the viewer can't see and why; null when there are none. */
export function hiddenNote(hidden: HiddenCounts | undefined, n: Namer): string | null {
  const total = hiddenCount(hidden);
  if (!hidden || !total) return null;
  const head = total === 1 ? "1 more memory isn't shown" : `${total} more memories aren't shown`;
  const text = withHiddenReasons(head, hidden, n.ownerName);
  return n.isOwner ? text : `${text} ${n.ownerName} manages ${n.agentName}'s memory.`;
}

export function coreLine(pinned: number, max: number): string {
  return `${pinned} of ${max} · in every prompt that may see them`;
}

export function recalledHead(n: number): string {
  return `${n} · a run gets the 12 that best match its message, and memory_search reaches the rest`;
}

/** What the "Recalled when they match" group says when it has nothing to show. */
export function emptyRecalled(agentName: string, anyMemory: boolean, query: string): string {
  if (!anyMemory) {
    return `Nothing yet. ${agentName} learns from the conversations it's in, and saves what it's told to keep.`;
  }
  const q = query.trim();
  return q ? `No memories match “${q}”.` : "No memories match.";
}

// ---------------------------------------------------------------------------------------------
// A memory's lines

/** Who may read a memory. */
export function scopeLine(m: MemoryRecord, n: Namer): string {
  switch (memoryScope(m)) {
    case "workspace":
      return "Everyone in the workspace";
    case "project":
      return "For a project";
    case "conversation": {
      const whom = m.requesterId === n.viewerId ? "For you" : `For ${n.who(m.requesterId)}`;
      const roomId = m.roomId ?? m.learnedFrom?.roomId;
      const where = roomId ? n.place(roomId, m.learnedFrom?.where).label : "one conversation";
      return `${whom}, in ${where}`;
    }
    case "episode": {
      const from = m.learnedFrom;
      const place = n.place(from?.roomId ?? m.roomId, from?.where);
      return `Whoever can read where it came from${place.private ? " · private" : ""}`;
    }
    case "owner":
      return `${n.ownerName}'s requests only`;
  }
}

export type SourceLine =
  { text: string; episodeId: string } | { text: string; episodeId?: undefined };

/** Where a memory came from; with an episode, a line that opens it. */
export function sourceLine(m: MemoryRecord, n: Namer): SourceLine {
  const cls = sourceClass(m);
  const from = m.learnedFrom;
  if ((cls === "learned" || cls === "saved") && from?.id) {
    const kind = episodeKindInfo(from.kind).label.toLowerCase();
    const name = episodeName(from.name);
    const place = n.place(from.roomId ?? m.roomId, from.where).label;
    const text =
      cls === "learned"
        ? `Learned from ${kind} “${name}” in ${place}`
        : `Saved by ${n.agentName} in ${kind} “${name}” in ${place}`;
    return { text, episodeId: from.id };
  }
  const inRoom = m.roomId ? `, in ${n.place(m.roomId).label}` : "";
  switch (cls) {
    case "added":
      return { text: m.addedBy ? `Added by ${n.who(m.addedBy)}` : "Added by a person" };
    case "migration":
      return { text: "Kept from before memory was kept per person" };
    case "learned":
      return { text: `Learned from a conversation${inRoom}` };
    case "saved": {
      const scope = memoryScope(m);
      const helped =
        scope === "conversation" && m.requesterId
          ? m.requesterId
          : scope === "owner"
            ? n.ownerId
            : null;
      const helping = helped ? ` while helping ${n.who(helped)}` : "";
      return { text: `Saved by ${n.agentName}${helping}${inRoom}` };
    }
  }
}

export interface StatePart {
  text: string;
  warn?: boolean;
}

const SOURCE_VERB = { learned: "Learned", added: "Added", migration: "Kept", saved: "Saved" };

function toSecond(value: string | null | undefined): number | null {
  const d = toDate(value);
  return d ? Math.floor(d.getTime() / 1000) : null;
}

/** Dates and states: when it came, recalls, expiry, core, fixes and flags. */
export function stateParts(m: MemoryRecord, n: Namer, now: Date): StatePart[] {
  const parts: StatePart[] = [
    { text: `${SOURCE_VERB[sourceClass(m)]} ${memoryDate(m.createdAt, now)}` },
  ];
  const recalls = m.recallCount ?? 0;
  if (recalls > 0) {
    const last = m.lastRecalledAt ? `, last ${ago(m.lastRecalledAt, now)}` : "";
    parts.push({ text: `Recalled ${countOf(recalls, "time")}${last}` });
  } else {
    parts.push({ text: "Not recalled yet" });
  }
  if (m.expiresAt && toDate(m.expiresAt)) {
    parts.push(
      isExpired(m, now)
        ? { text: `Expired ${memoryDate(m.expiresAt, now)}: no run gets it`, warn: true }
        : { text: `Expires ${memoryDate(m.expiresAt, now)}` },
    );
  }
  if (m.pinned) parts.push({ text: "In every prompt" });
  const fixed = toSecond(m.updatedAt);
  if (m.updatedBy && fixed !== null && fixed !== toSecond(m.createdAt)) {
    parts.push({ text: `Fixed by ${n.who(m.updatedBy)} ${memoryDate(m.updatedAt, now)}` });
  }
  if (m.flaggedBy) parts.push({ text: `Flagged by ${n.who(m.flaggedBy)}`, warn: true });
  return parts;
}

export function olderVersionsLabel(count: number): string {
  return `Replaces ${count} older ${count === 1 ? "memory" : "memories"}`;
}

function lowerFirst(text: string): string {
  return text ? text[0]!.toLowerCase() + text.slice(1) : text;
}

/** "Held 3 Mar to 9 Mar · learned from thread “Plan”. No run gets it now." */
export function heldLine(m: MemoryRecord, n: Namer, now: Date): string {
  const held = `Held ${memoryDate(m.createdAt, now)} to ${memoryDate(m.supersededAt, now)}`;
  const cls = sourceClass(m);
  let from = "";
  if (cls === "learned" && m.learnedFrom?.name)
    from = ` · learned from ${lowerFirst(m.learnedFrom.name)}`;
  else if (cls === "added" && m.addedBy) from = ` · added by ${n.who(m.addedBy)}`;
  return `${held}${from}. No run gets it now.`;
}

// ---------------------------------------------------------------------------------------------
// Actions

export type MenuCommand = "expiry" | "share" | "unshare" | "episode";

export interface MenuEntry {
  command: MenuCommand;
  label: string;
  detail?: string;
}

/** "More for this memory", as it applies to one memory. */
export function menuEntries(m: MemoryRecord, n: Namer, now: Date): MenuEntry[] {
  const entries: MenuEntry[] = [];
  if (m.canChange) {
    entries.push({
      command: "expiry",
      label: m.expiresAt
        ? `Expires ${memoryDate(m.expiresAt, now)}: change it`
        : "Set when it expires",
    });
  }
  const scope = memoryScope(m);
  if (n.isOwner && scope === "owner") {
    entries.push({
      command: "share",
      label: "Share with the workspace",
      detail: `Every run of ${n.agentName} gets it, whoever asks.`,
    });
  }
  if (n.isOwner && scope === "workspace") {
    entries.push({
      command: "unshare",
      label: "Back to your requests only",
      detail: "Sessions that were given it start fresh.",
    });
  }
  if (m.learnedFrom?.id) entries.push({ command: "episode", label: "Open where it came from" });
  return entries;
}

// ---------------------------------------------------------------------------------------------
// Fix

export const CONTENT_MAX = 2000;

export type ExpiryChoice = "keep" | "never" | "30" | "90" | "365";

export const EXPIRY_DAYS: Readonly<Record<"30" | "90" | "365", number>> = {
  "30": 30,
  "90": 90,
  "365": 365,
};

/** The expiry choices: leaving it as it is first, then the changes that would change it. */
export function expiryOptions(
  expiresAt: string | null | undefined,
  now: Date,
): { value: ExpiryChoice; label: string }[] {
  const at = toDate(expiresAt);
  const keep = !at
    ? "Expires: never"
    : at.getTime() <= now.getTime()
      ? "Expires: keep, expired"
      : `Expires: keep ${memoryDate(at, now)}`;
  const options: { value: ExpiryChoice; label: string }[] = [{ value: "keep", label: keep }];
  if (at) options.push({ value: "never", label: "Expires: never" });
  options.push(
    { value: "30", label: "Expires: in 30 days" },
    { value: "90", label: "Expires: in 90 days" },
    { value: "365", label: "Expires: in a year" },
  );
  return options;
}

export interface FixDraft {
  content: string;
  kind: MemoryKind;
  expiry: ExpiryChoice;
}

/** Only what the draft changes; an empty object when it changes nothing. */
export function fixChange(
  m: MemoryRecord,
  draft: FixDraft,
  kind: MemoryKind,
  now: Date,
): MemoryReview {
  const change: MemoryReview = {};
  const content = draft.content.trim();
  if (content && content !== m.content) change.content = content;
  if (draft.kind !== kind) change.kind = draft.kind;
  if (draft.expiry === "never") {
    if (m.expiresAt) change.expiresAt = null;
  } else if (draft.expiry !== "keep") {
    change.expiresAt = new Date(
      now.getTime() + EXPIRY_DAYS[draft.expiry] * 86_400_000,
    ).toISOString();
  }
  return change;
}

// ---------------------------------------------------------------------------------------------
// Results

export const FAILED = "That didn't work.";

export function pinResult(pinned: boolean): string {
  return pinned ? "Pinned: it's in every prompt now" : "Unpinned: it's given when it matches";
}

export function reviewResult(change: MemoryReview): string {
  if (change.content !== undefined) return "Fixed. Sessions that saw the old version start fresh.";
  if (change.kind !== undefined) return "Kind changed";
  if (change.expiresAt === undefined) return "Kept";
  return change.expiresAt === null ? "It doesn't expire" : "It expires then";
}

export function shareResult(toWorkspace: boolean, ownerName: string): string {
  return toWorkspace ? "Shared with everyone's runs of it" : `Back to ${ownerName}'s requests only`;
}

export function flagResult(isOwner: boolean, ownerName: string): string {
  return isOwner
    ? "Flagged. You'll see it needs a check."
    : `Flagged. ${ownerName} will see it needs a check.`;
}
