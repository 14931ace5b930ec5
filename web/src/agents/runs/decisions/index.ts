// What a person decides about a run: the budget hold, permission requests and recovery.
import type { ReactNode } from "react";
import type { InterruptedItem, PermissionRequest, Run } from "../../../lib/live";

export function BudgetHoldCard(_props: { run: Run }): ReactNode {
  return null;
}

export function PermissionCard(_props: { request: PermissionRequest }): ReactNode {
  return null;
}

/** The line for a request someone else decides; takes the run's open request. */
export function PermissionWaitingLine(_props: {
  run: Run;
  request: { id: string; deciderIds?: string[]; summary?: string; expiresAt?: string };
}): ReactNode {
  return null;
}

export function RecoveryCard(_props: { item: InterruptedItem }): ReactNode {
  return null;
}

/** Puts the interrupted and permission rows into Activity; returns the undo. */
export function registerDecisionRows(): () => void {
  return () => {};
}
