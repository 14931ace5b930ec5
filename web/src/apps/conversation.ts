// A conversation's apps: what its tab lists and what its header button says.
import { sortApps } from "./directory/logic";
import type { App } from "./types";

export function conversationApps(apps: readonly App[], roomId: string): App[] {
  return sortApps(apps.filter((a) => a.roomId === roomId && !a.archivedAt));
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

/** The header button's name: "Apps in this conversation (2)" or "Back to the conversation". */
export function appsButtonLabel(open: boolean, count: number): string {
  if (open) return "Back to the conversation";
  return count > 0 ? `Apps in this conversation (${count})` : "Apps in this conversation";
}
