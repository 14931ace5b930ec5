// Workspace tiles without a logo: a monogram on a colour picked from a hash of the workspace.

const TILE_COLOURS = [
  "#FCFBF8",
  "#76598F",
  "#2E6A5C",
  "#3F5D86",
  "#A9502C",
  "#8A6815",
  "#86405B",
  "#4F6A2D",
] as const;

export function monogram(name: string): string {
  const words = name.trim().split(/\s+/).filter(Boolean);
  const letters = words
    .slice(0, 2)
    .map((w) => String.fromCodePoint(w.codePointAt(0)!))
    .join("");
  return letters ? letters.toUpperCase() : "?";
}

/** h = h × 31 + each UTF-16 code, wrapped to 32 bits at every step. */
export function tileHash(text: string): number {
  let hash = 0;
  for (let i = 0; i < text.length; i += 1) {
    hash = (Math.imul(hash, 31) + text.charCodeAt(i)) | 0;
  }
  return hash;
}

/** |h| mod 8; `Math.abs` of −2^31 is 2^31 as a double, so this stays in 0–7. */
export function tileIndex(hash: number): number {
  return Math.abs(hash) % TILE_COLOURS.length;
}

/**
 * The tile's colours from what identifies the workspace: the sidebar hashes its id, the
 * workspace's own pages its id followed by its name.
 */
export function tileColours(key: string): { background: string; color: string } {
  const index = tileIndex(tileHash(key));
  return { background: TILE_COLOURS[index]!, color: index === 0 ? "#131210" : "#FFFFFF" };
}

/** Nothing when notifications are off and nobody mentioned the viewer; else the unread count. */
export function conversationCount(c: {
  unread?: number;
  mentions?: number;
  notify?: string;
}): number | null {
  if (c.notify === "off" && !(c.mentions ?? 0)) return null;
  return c.unread ? c.unread : null;
}

/** "99+" above 99. */
export function countText(n: number): string {
  return n > 99 ? "99+" : String(n);
}
