// Whether a work item waits on the viewer, and how its badge says so.
import type { NeedsYou, WorkItem } from "../todos/client";
import { agentState, isPendingSuggestion } from "../todos/rules";

const NEEDS: readonly NeedsYou[] = ["approve", "unblock", "plan", "review", "blocked", "failed"];

export const needOf = (item: WorkItem): NeedsYou | null =>
  NEEDS.includes(item.needsYou as NeedsYou) ? (item.needsYou as NeedsYou) : null;

const planningState = (item: WorkItem): unknown => {
  const planning = item.task.planning;
  return planning && typeof planning === "object" ? (planning as { state?: unknown }).state : null;
};

/** A need on an open task; "blocked" counts only while its agent is the one blocked. */
export function needsViewer(item: WorkItem): boolean {
  const need = needOf(item);
  if (!need || item.task.status !== "open" || isPendingSuggestion(item.task)) return false;
  return need !== "blocked" || agentState(item.task) === "blocked";
}

export function needsLabel(item: WorkItem): string | null {
  switch (needOf(item)) {
    case "approve":
      return "Approve its run";
    case "unblock":
    case "blocked":
      return "Blocked: needs you";
    case "plan":
      return planningState(item) === "escalated" ? "Decide: no agreement" : "Plan to approve";
    case "review":
      return "Review it";
    case "failed":
      return "It failed";
    default:
      return null;
  }
}
