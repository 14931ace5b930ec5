// A conversation's apps: what its tab lists and what its header button says. Part of the first
// paint (the header's count), so it stays small.
import type { App } from "./types";

/** The apps living in the conversation (unsorted). */
export function conversationApps(apps: readonly App[], roomId: string): App[] {
  return apps.filter((a) => a.roomId === roomId && !a.archivedAt);
}

export interface AppsButtonState {
  count: number;
  /** A publish request there waits for the viewer. */
  waiting: boolean;
}

export function appsButtonState(apps: readonly App[], roomId: string): AppsButtonState {
  const here = conversationApps(apps, roomId);
  return { count: here.length, waiting: here.some((a) => a.canManage && !!a.pendingRequestId) };
}
