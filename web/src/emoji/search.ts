import type { EmojiEntry } from "./types";

export const SEARCH_LIMIT = 120;

/** The query as compared: trimmed, lower-cased, one leading and one trailing ":" dropped. */
export function normalizeQuery(query: string): string {
  let q = query.trim().toLowerCase();
  if (q.startsWith(":")) q = q.slice(1);
  if (q.endsWith(":")) q = q.slice(0, -1);
  return q;
}

/** How well an entry matches (lower is better), or null when it doesn't. */
export function matchScore(entry: EmojiEntry, q: string): number | null {
  let best = Infinity;
  for (const code of entry.shortcodes) {
    const c = code.toLowerCase();
    if (c === q) best = Math.min(best, 0);
    else if (c.startsWith(q)) best = Math.min(best, 1);
    else if (c.includes(q)) best = Math.min(best, 5);
  }
  const name = entry.name.toLowerCase();
  if (name === q) best = 0;
  else if (name.split(/[\s:-]+/).some((word) => word.startsWith(q))) best = Math.min(best, 2);
  else if (name.includes(q)) best = Math.min(best, 4);
  if (best > 3 && entry.keywords.some((k) => k.toLowerCase().startsWith(q))) best = 3;
  return best === Infinity ? null : best;
}

/** The entries matching the query, best first; ties keep list order. */
export function searchEmoji(
  entries: readonly EmojiEntry[],
  query: string,
  limit = SEARCH_LIMIT,
): EmojiEntry[] {
  const q = normalizeQuery(query);
  if (!q) return [];
  const hits: { entry: EmojiEntry; score: number }[] = [];
  for (const entry of entries) {
    const score = matchScore(entry, q);
    if (score !== null) hits.push({ entry, score });
  }
  // Array.prototype.sort is stable, so equal scores stay in list order.
  hits.sort((a, b) => a.score - b.score);
  return hits.slice(0, limit).map((hit) => hit.entry);
}
