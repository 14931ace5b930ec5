// The Activity rows of the decisions: an interrupted run's recovery card and a pending
// permission request's card. Approvals keep Activity's own row, which names where and what.
import { registerNeedRows, type NeedRowProps } from "../../../activity/needs";
import type { InterruptedItem, PermissionRequest } from "../../../lib/live";
import { PermissionCard, RecoveryCard } from "../../lazy";

function InterruptedRow({ item }: NeedRowProps<InterruptedItem>) {
  return <RecoveryCard item={item} />;
}

function PermissionRow({ item }: NeedRowProps<PermissionRequest>) {
  return <PermissionCard request={item} />;
}

/** Puts the interrupted and permission rows into Activity; returns the undo. */
export function registerDecisionRows(): () => void {
  const undo = [
    registerNeedRows<InterruptedItem>("interrupted", { Row: InterruptedRow }),
    registerNeedRows<PermissionRequest>("permission", { Row: PermissionRow }),
  ];
  return () => undo.reverse().forEach((fn) => fn());
}
