// The Knowledge view's list: which pages, bios and people each filter shows, in what order, and
// the header's counts.
import { countOf } from "../lib/dates";
import type { KnowledgeOverview, PageSummary, Proposal } from "./client";

export type ListFilter = "all" | "due" | "people";

/** A person of the workspace, as the People filter lists them. */
export interface Person {
  id: string;
  name: string;
}

export interface PersonRow {
  person: Person;
  /** The name, with " (you)" for the viewer. */
  label: string;
  bio: PageSummary | null;
  /** A proposed edit of their bio waits for approval. */
  waiting: boolean;
  /** The bio's excerpt without its leading "Responsibilities"; null with no bio or no text. */
  excerpt: string | null;
}

export type ListSections =
  | {
      filter: "all";
      waiting: Proposal[];
      index: PageSummary | null;
      pages: PageSummary[];
      people: PersonRow[];
    }
  | { filter: "due"; due: PageSummary[] }
  | { filter: "people"; people: PersonRow[] };

// Printable ASCII needs no accents taken off.
const NOT_PLAIN = /[^ -~]/;

const isDigit = (code: number) => code >= 48 && code <= 57;

/** Each run of digits led by a character for its length, so longer numbers sort later. */
function byValue(text: string): string {
  let out = "";
  let at = 0;
  while (at < text.length) {
    let start = at;
    while (start < text.length && !isDigit(text.charCodeAt(start))) start++;
    out += text.slice(at, start);
    if (start === text.length) break;
    let end = start;
    while (end < text.length && isDigit(text.charCodeAt(end))) end++;
    while (start < end - 1 && text.charCodeAt(start) === 48) start++;
    out += String.fromCharCode(0x30 + Math.min(end - start, 40)) + text.slice(start, end);
    at = end;
  }
  return out;
}

/**
 * A text's sort key: case and accents ignored, numbers by value ("Runbook 9" before "Runbook
 * 10"). Keys are made once per item and compared as plain strings, which is several times
 * faster than a collator's compare on every step of the sort.
 */
export function sortKey(text: string): string {
  const plain = NOT_PLAIN.test(text) ? text.normalize("NFKD").replace(/\p{M}+/gu, "") : text;
  return byValue(plain.toLowerCase().trim());
}

function byText<T>(items: readonly T[], text: (item: T) => string, id: (item: T) => string): T[] {
  const keyed = items.map((item) => ({ item, key: sortKey(text(item)), id: id(item) }));
  keyed.sort((x, y) =>
    x.key < y.key ? -1 : x.key > y.key ? 1 : x.id < y.id ? -1 : x.id > y.id ? 1 : 0,
  );
  return keyed.map((k) => k.item);
}

/** Ordinary pages sorted by title. */
export function topicPages(pages: readonly PageSummary[]): PageSummary[] {
  return byText(
    pages.filter((p) => p.kind === "topic"),
    (p) => p.title,
    (p) => p.id,
  );
}

/** Ordinary pages and bios with facts due for review, in the overview's order. */
export function duePages(pages: readonly PageSummary[]): PageSummary[] {
  return pages.filter((p) => (p.kind === "topic" || p.kind === "bio") && (p.dueEntries ?? 0) > 0);
}

const LEADING_RESPONSIBILITIES = /^\s*Responsibilities\b[\s:.\u2014-]*/i;

/** A bio's excerpt as a person's row shows it. */
export function bioExcerpt(excerpt: string | null | undefined): string | null {
  const text = (excerpt ?? "").replace(LEADING_RESPONSIBILITIES, "").trim();
  return text || null;
}

/** Every person sorted by name, each with their bio when they have one. */
export function peopleRows(
  people: readonly Person[],
  pages: readonly PageSummary[],
  meId: string | null,
): PersonRow[] {
  const bios = new Map<string, PageSummary>();
  for (const page of pages) {
    if (page.kind === "bio" && page.memberId && !bios.has(page.memberId)) {
      bios.set(page.memberId, page);
    }
  }
  return byText(
    people,
    (p) => p.name,
    (p) => p.id,
  ).map((person) => {
    const bio = bios.get(person.id) ?? null;
    return {
      person,
      label: person.id === meId ? `${person.name} (you)` : person.name,
      bio,
      waiting: (bio?.pendingProposals ?? 0) > 0,
      excerpt: bio ? bioExcerpt(bio.excerpt) : null,
    };
  });
}

/** What the list shows under a filter. */
export function listSections(
  overview: KnowledgeOverview,
  filter: ListFilter,
  people: readonly Person[],
  meId: string | null,
): ListSections {
  switch (filter) {
    case "due":
      return { filter, due: duePages(overview.pages) };
    case "people":
      return { filter, people: peopleRows(people, overview.pages, meId) };
    case "all":
      return {
        filter,
        waiting: overview.proposals,
        index: overview.index,
        pages: topicPages(overview.pages),
        people: peopleRows(people, overview.pages, meId),
      };
  }
}

/** "12 pages · 3 bios · 2 waiting for you · 1 of your facts due for review". */
export function headerSummary(overview: KnowledgeOverview): string {
  let topics = 0;
  let bios = 0;
  for (const page of overview.pages) {
    if (page.kind === "topic") topics++;
    else if (page.kind === "bio") bios++;
  }
  const parts = [countOf(topics, "page"), countOf(bios, "bio")];
  if (overview.needsYou > 0) parts.push(`${overview.needsYou} waiting for you`);
  if (overview.dueForYou > 0) {
    parts.push(`${overview.dueForYou} of your facts due for review`);
  }
  return parts.join(" \u00b7 ");
}

/** A search snippet in parts, the words between « and » marked. */
export function snippetParts(snippet: string): { text: string; marked: boolean }[] {
  const parts: { text: string; marked: boolean }[] = [];
  let at = 0;
  for (const m of snippet.matchAll(/\u00ab([^\u00ab\u00bb]*)\u00bb/g)) {
    if (m.index > at) parts.push({ text: snippet.slice(at, m.index), marked: false });
    if (m[1]) parts.push({ text: m[1], marked: true });
    at = m.index + m[0].length;
  }
  if (at < snippet.length) parts.push({ text: snippet.slice(at), marked: false });
  return parts;
}
