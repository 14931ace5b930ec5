import type { ReactNode } from "react";
import { useWorkspace } from "../lib/live";

export function InboxProvider({ children }: { children: ReactNode }) {
  return <>{children}</>;
}

export function useInboxOptional(): null {
  return null;
}

/** Hands the unread badge to the desktop. */
export function WindowBadge() {
  return null;
}

/** The sidebar's Activity entry: new items and what waits for the viewer. */
export function useSidebarActivity(): { fresh: number; waiting: number } {
  const ws = useWorkspace();
  return { fresh: 0, waiting: ws.state.approvals.length + ws.state.permissions.length };
}
