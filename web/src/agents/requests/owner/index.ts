// Owner asks: a teammate asks an agent's owner for access, or an agent asks a teammate.
import type { ReactNode } from "react";
import type { MessageRecord } from "../../../messages/types";

export interface OwnerAsk {
  id: string;
  kind: string;
  agentId: string;
  requesterId: string;
  targetId: string;
  status: "open" | "pending_confirm" | "allowed" | "answered" | "declined" | "cancelled" | string;
  canDecide?: boolean;
  createdAt?: string;
  triggerExcerpt?: string | null;
  question?: string | null;
  summary?: string | null;
  why?: string | null;
  access?: OwnerAccess | null;
  granted?: OwnerAccess | null;
  decidedBy?: string | null;
  decidedAt?: string | null;
  reason?: string | null;
  outcome?: string | null;
}

export interface OwnerAccess {
  folders: { path: string; edit: boolean }[];
  commands: string[];
  web: string[];
}

/** Keeps the workspace's owner-ask store alive and raises its notifications (workspace root). */
export function OwnerAsksProvider(props: { children: ReactNode }): ReactNode {
  return props.children;
}

/** The decision card (Activity list). */
export function OwnerAskCard(_props: { ask: OwnerAsk }): ReactNode {
  return null;
}

/** The system line ("owner_ask"). */
export function OwnerAskLine(_props: { message: MessageRecord }): ReactNode {
  return null;
}

/** Puts the owner-ask rows into Activity (items from the store); returns the undo. */
export function registerOwnerAskRows(): () => void {
  return () => {};
}
