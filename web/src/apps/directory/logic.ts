// The directory's rules: which apps show for a search and a place, their order, and the words
// of its header, banner and tiles.
import type { App } from "../types";
import { appsCount } from "../texts";

export interface DirectoryFilter {
  query: string;
  /** One conversation, or null for everywhere. */
  roomId: string | null;
}

/** Pinned first, then the most recently changed. */
export function sortApps(apps: readonly App[]): App[] {
  return [...apps].sort((a, b) => {
    if (a.pinned !== b.pinned) return a.pinned ? -1 : 1;
    return Date.parse(b.updatedAt) - Date.parse(a.updatedAt) || a.name.localeCompare(b.name);
  });
}

/** The apps matching the search (name and description) in the chosen place, in order. */
export function filterApps(apps: readonly App[], { query, roomId }: DirectoryFilter): App[] {
  const words = query.trim().toLocaleLowerCase().split(/\s+/).filter(Boolean);
  return sortApps(
    apps.filter((app) => {
      if (roomId && app.roomId !== roomId) return false;
      const hay = `${app.name}\n${app.description ?? ""}`.toLocaleLowerCase();
      return words.every((w) => hay.includes(w));
    }),
  );
}

/** Apps whose publish request waits for the viewer. */
export function waitingForMe(apps: readonly App[]): App[] {
  return sortApps(apps.filter((a) => a.canManage && !!a.pendingRequestId && !a.archivedAt));
}

/** The managers' banner, or null when nothing waits. */
export function waitingBanner(apps: readonly App[]): { text: string; first: App } | null {
  const waiting = waitingForMe(apps);
  const first = waiting[0];
  if (!first) return null;
  const text =
    waiting.length === 1
      ? `${first.name} waits for you to publish it.`
      : `${waiting.length} apps wait for you to publish them.`;
  return { text, first };
}

export function directorySubtitle(count: number, workspace: string): string {
  return `${appsCount(count)} you can open in ${workspace}`;
}

/** The tile's line under the name. */
export function tileDescription(app: App): string {
  return app.description?.trim() || (app.hasData ? "Keeps its own data" : "A page");
}

export const EMPTY_ARCHIVED = "Nothing archived.";
export const EMPTY_MATCH = "No apps match.";
export const EMPTY_NONE =
  "No apps yet. Ask an agent for a dashboard, a tracker or a report that stays up to date: it builds it here.";

/** What an empty directory says. */
export function emptyText(archived: boolean, total: number): string {
  if (archived) return total === 0 ? EMPTY_ARCHIVED : EMPTY_MATCH;
  return total === 0 ? EMPTY_NONE : EMPTY_MATCH;
}
