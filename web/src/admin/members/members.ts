// The Members list's pure parts: who is listed, in which order, and the search over them.
import type { Member } from "../../lib/api/types";
import { countOf } from "../../lib/dates";
import { queryWords, searchForm } from "../../ui/selectLogic";

/** The search shows from this many people on. */
export const SEARCH_FROM = 8;

const byName = new Intl.Collator(undefined, { sensitivity: "base", numeric: true });

/** The user first, then everyone else by name. */
export function orderMembers(people: readonly Member[], meId: string | undefined): Member[] {
  return [...people].sort((a, b) => {
    if (a.id === meId) return -1;
    if (b.id === meId) return 1;
    return byName.compare(a.displayName, b.displayName);
  });
}

const text = (value: unknown) => (typeof value === "string" ? value : "");

// What a search reads of a person, in search form, made once per record (records never change
// once handed out).
const searchText = new WeakMap<Member, string>();
const emailText = new WeakMap<Member, string>();

function fieldsOf(m: Member, withEmail: boolean): string {
  const cache = withEmail ? emailText : searchText;
  let found = cache.get(m);
  if (found === undefined) {
    const parts = [m.displayName, m.handle ? `@${m.handle}` : "", text(m.title), text(m.pronouns)];
    if (withEmail) parts.push(text(m.email));
    // A line break between fields, so no word matches across two of them.
    found = searchForm(parts.join("\n"));
    cache.set(m, found);
  }
  return found;
}

/**
 * The people whose name, handle, title, pronouns and (for owners) e-mail hold every word typed,
 * in the order given: `matchesQuery`'s rule.
 */
export function searchMembers(
  people: readonly Member[],
  query: string,
  withEmail: boolean,
): readonly Member[] {
  const words = queryWords(query);
  if (words.length === 0) return people;
  return people.filter((m) => {
    const hay = fieldsOf(m, withEmail);
    return words.every((w) => hay.includes(w));
  });
}

/**
 * A search that remembers its last answer: a query that only adds to the last one (the next
 * key typed) can only narrow it, so it searches those people rather than everyone.
 */
export function memberSearch(people: readonly Member[], withEmail: boolean) {
  let last: { query: string; found: readonly Member[] } | null = null;
  return (query: string): readonly Member[] => {
    const form = queryWords(query).join(" ");
    const from = last && last.query && form.startsWith(last.query) ? last.found : people;
    const found = form === last?.query ? last.found : searchMembers(from, form, withEmail);
    last = { query: form, found };
    return found;
  };
}

export function peopleCount(n: number): string {
  return countOf(n, "person", "people");
}

export function agentCount(n: number): string {
  return countOf(n, "agent");
}

/** The names of the agents each person owns, by owner id. */
export function agentsByOwner(agents: readonly Member[]): Map<string, string[]> {
  const owned = new Map<string, string[]>();
  for (const a of agents) {
    const owner = a.agent?.ownerMemberId;
    if (!owner) continue;
    const names = owned.get(owner);
    if (names) names.push(a.displayName);
    else owned.set(owner, [a.displayName]);
  }
  return owned;
}

/** The toast after a removal. */
export function removedText(name: string, agentsWaiting: number): string {
  const waiting =
    agentsWaiting > 0
      ? ` ${agentCount(agentsWaiting)} ${agentsWaiting === 1 ? "waits" : "wait"} for a new owner.`
      : "";
  return `${name} was removed.${waiting}`;
}

/** The removal dialog's text. */
export function removalText(agents: number): string {
  const paused =
    agents > 0
      ? ` Their ${agentCount(agents)} ${agents === 1 ? "pauses" : "pause"}, without their MCP servers or private memories, until you or a maintainer hands each to someone.`
      : "";
  return `They lose access at once: their sessions, API tokens and open windows stop, and they leave every room and project. Their computers disconnect.${paused} What they said and did stays theirs.`;
}

export type MemberCommand =
  | "view"
  | "edit-profile"
  | "message"
  | "copy-handle"
  | "copy-email"
  | "remove"
  | "make-owner"
  | "remove-owner";

export interface MenuEntry {
  command: MemberCommand;
  label: string;
}

export interface MenuViewer {
  meId: string | undefined;
  isOwner: boolean;
  /** The workspace has the feature `agent-ownership`. */
  agentOwnership: boolean;
}

/** What a person's row menu offers the viewer, in order. */
export function menuEntries(member: Member, viewer: MenuViewer): MenuEntry[] {
  const self = member.id === viewer.meId;
  const entries: MenuEntry[] = [{ command: "view", label: "View profile" }];
  entries.push(
    self
      ? { command: "edit-profile", label: "Edit your profile" }
      : { command: "message", label: "Message" },
  );
  if (member.handle) entries.push({ command: "copy-handle", label: "Copy @handle" });
  if (viewer.isOwner && member.email) entries.push({ command: "copy-email", label: "Copy email" });
  if (viewer.isOwner && !self && viewer.agentOwnership) {
    entries.push({ command: "remove", label: "Remove from workspace" });
  }
  if (viewer.isOwner && member.kind === "human") {
    entries.push(
      member.role === "owner"
        ? { command: "remove-owner", label: "Remove as owner" }
        : { command: "make-owner", label: "Make owner" },
    );
  }
  return entries;
}
