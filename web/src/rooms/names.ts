// Room names: the slug made from what is typed, and the checks a new name must pass.

/** The name field takes this much typing; the slug is cut shorter. */
export const NAME_FIELD_MAX = 50;
export const SLUG_MAX = 40;
/** A topic is one line of at most this many characters. */
export const TOPIC_MAX = 80;

/** What is typed turned into a room name: "#Launch Plan!" becomes "launch-plan". */
export function roomSlug(typed: string): string {
  return typed
    .trim()
    .toLowerCase()
    .replace(/^#+/, "")
    .replace(/[\s_.]+/g, "-")
    .replace(/[^a-z0-9-]/g, "")
    .replace(/-{2,}/g, "-")
    .replace(/^-+/, "")
    .slice(0, SLUG_MAX);
}

const ROOM_NAME = /^[a-z0-9][a-z0-9-]*$/;

/**
 * What is wrong with a new room's slug, in the order the checks run; null when it may be used.
 * `taken` holds the names of rooms that already exist.
 */
export function slugProblem(slug: string, taken: ReadonlySet<string>): string | null {
  if (!slug) return "Give it a name.";
  if (slug.endsWith("-")) return "End it with a letter or number.";
  if (!ROOM_NAME.test(slug)) return "Lowercase letters, numbers and dashes only.";
  if (taken.has(slug)) return `#${slug} is taken. Try another.`;
  return null;
}

/** Renaming only needs lower-case letters, digits and dashes; the server says the rest. */
export function renameProblem(name: string): string | null {
  return /^[a-z0-9-]+$/.test(name) ? null : "Lowercase letters, numbers and dashes only.";
}
