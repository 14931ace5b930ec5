// Settings search: finds entries by their label, the titles of the parts they show, and
// keywords, and ranks them.
import { SECOND_PART_TITLES, type NavEntry } from "./nav";
import { KEYWORDS, PART_TITLES } from "./searchIndex";

export interface SearchHit {
  title: string;
  rank: number;
  /** What to find on the page: a title, "part:{key}", or nothing for the page itself. */
  find?: string;
}

export interface SearchResult {
  entry: NavEntry;
  rank: number;
  hits: SearchHit[];
}

const WORD_BREAK = /[\s&,/·-]+/;

export function normaliseQuery(query: string): string {
  return query.trim().toLowerCase();
}

/** Whether a text matches an already normalised query. */
export function textMatches(text: string, query: string): boolean {
  if (!query) return false;
  const t = text.toLowerCase();
  if (t.startsWith(query)) return true;
  if (t.split(WORD_BREAK).some((w) => w.startsWith(query))) return true;
  return query.length > 2 && t.includes(query);
}

function keywordMatch(keys: readonly string[] | undefined, query: string): string | undefined {
  return keys?.find((k) => k.includes(query) || query.includes(k));
}

export function searchSettings(query: string, entries: readonly NavEntry[]): SearchResult[] {
  const q = normaliseQuery(query);
  if (!q) return [];
  const results: SearchResult[] = [];
  for (const entry of entries) {
    let rank = textMatches(entry.label, q) ? 0 : 9;
    const hits: SearchHit[] = [];
    const add = (hit: SearchHit) => {
      if (hits.some((h) => h.title === hit.title)) return;
      hits.push(hit);
      rank = Math.min(rank, hit.rank);
    };
    const keys = entry.second ? [entry.key, entry.second] : [entry.key];
    for (const key of keys) {
      if (key === entry.second) {
        const title = SECOND_PART_TITLES[key] ?? key;
        // The second part also counts through its keywords, so "invite" finds "Invitations".
        if (textMatches(title, q) || keywordMatch(KEYWORDS[key], q)) {
          add({ title, rank: 1, find: `part:${key}` });
        }
      }
      for (const title of PART_TITLES[key] ?? []) {
        if (title !== entry.label && textMatches(title, q)) add({ title, rank: 2, find: title });
      }
    }
    if (hits.length === 0 && rank > 0) {
      for (const key of keys) {
        const keyword = keywordMatch(KEYWORDS[key], q);
        if (keyword === undefined) continue;
        add({ title: keyword, rank: 3, find: key === entry.key ? undefined : `part:${key}` });
        break;
      }
    }
    if (rank < 9) results.push({ entry, rank, hits });
  }
  // Array sort is stable: equal ranks keep navigation order.
  return results.sort((a, b) => a.rank - b.rank);
}

export function matchCountText(n: number): string {
  return n === 1 ? "1 match" : `${n} matches`;
}

export function noMatchText(query: string): string {
  return `Nothing matches “${query.trim()}”. Try a word like font, invite or storage.`;
}

/** Up to three hit titles, then " +{n}" for the rest. */
export function hitSummary(hits: readonly SearchHit[]): string {
  const shown = hits
    .slice(0, 3)
    .map((h) => h.title)
    .join(" · ");
  return hits.length > 3 ? `${shown} +${hits.length - 3}` : shown;
}

/** The hits listed under an entry as direct links: only for entries with several. */
export function hitLinks(hits: readonly SearchHit[]): SearchHit[] {
  return hits.length > 1 ? hits.slice(0, 6) : [];
}
