// Workspace tiles without a logo: a monogram on a colour picked from the workspace id.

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

export function tileColours(workspaceId: string): { background: string; color: string } {
  let hash = 0;
  for (let i = 0; i < workspaceId.length; i += 1) {
    hash = (Math.imul(hash, 31) + workspaceId.charCodeAt(i)) | 0;
  }
  const index = Math.abs(hash) % TILE_COLOURS.length;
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
