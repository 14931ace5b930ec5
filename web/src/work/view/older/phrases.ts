// The older Work page's words and groups: what a row says, its badge, and which group it is in.
import type { Approval } from "../../../lib/live";
import { relativeTime } from "../../../lib/dates";
import { shortComputerName } from "../../../agents/chat/logic";
import type { NeedsYou, WorkItem } from "../../todos/client";
import { isPendingSuggestion, runStateLabel, type LabelTone } from "../../todos/rules";
import { looseApprovals, taskRunId } from "../approvals";
import { needOf } from "../needs";
import { byCompletion } from "../order";
import type { HeaderCounts } from "../sections";

const count = (value: unknown): number =>
  typeof value === "number" && Number.isFinite(value) ? Math.floor(value) : 0;

/** Where the agent works: "your laptop" on the viewer's own computer, else the computer's name. */
export function computerPhrase(runsOn: WorkItem["runsOn"], viewerId: string): string | null {
  const name = typeof runsOn?.computerName === "string" ? runsOn.computerName.trim() : "";
  if (!name) return null;
  if (!runsOn?.serverHosted && runsOn?.ownerId === viewerId) {
    return `your ${shortComputerName(name)}`;
  }
  return name;
}

export interface RowFacts {
  viewerId: string;
  /** The name of the task's agent, when it has one the viewer can name. */
  agentName: string | null;
  now: Date;
}

/** The row's line under the title, its pieces joined by " · ". */
export function rowLine(item: WorkItem, facts: RowFacts): string {
  const parts: string[] = [];
  if (item.projectName) parts.push(item.projectName);
  if (facts.agentName) {
    const computer = computerPhrase(item.runsOn, facts.viewerId);
    parts.push(computer ? `${facts.agentName} on ${computer}` : facts.agentName);
  }
  const attempts = count(item.attempts);
  if (attempts > 1) parts.push(`${attempts} attempts`);
  const asked = count(item.delegated);
  if (asked > 0) parts.push(`asked ${asked} more`);
  if (item.hasEvidence === true) parts.push("handed in");
  const overlaps = count(item.overlaps);
  if (overlaps > 0) {
    const others = overlaps === 1 ? "another task changes" : `${overlaps} other tasks change`;
    parts.push(`changes files ${others} too`);
  }
  const completed =
    item.task.status === "done" ? relativeTime(String(item.task.completedAt ?? ""), facts.now) : "";
  if (completed) parts.push(`done ${completed}`);
  return parts.join(" · ");
}

const NEED_BADGES: Record<NeedsYou, string> = {
  review: "Review it",
  unblock: "Blocked: needs you",
  failed: "It failed",
  approve: "Approve its run",
  blocked: "Blocked: waits on you",
  plan: "Approve its plan",
};

export type RowSide =
  | { kind: "approve"; runId: string }
  | { kind: "need"; label: string }
  | { kind: "state"; label: string; tone: LabelTone };

/** The right side: the approval buttons, else the need as a badge, else the run state. */
export function rowSide(item: WorkItem): RowSide {
  const need = item.task.status === "open" ? needOf(item) : null;
  const runId = need === "approve" ? taskRunId(item.task) : null;
  if (runId) return { kind: "approve", runId };
  if (need) return { kind: "need", label: NEED_BADGES[need] };
  const given = typeof item.runState === "string" ? item.runState : item.task.runState;
  const state = typeof given === "string" && given ? given : null;
  return {
    kind: "state",
    ...runStateLabel(state ?? (item.task.status === "done" ? "completed" : "open")),
  };
}

export interface OlderGroups {
  /** Approvals no listed task stands for, shown first under "Needs you". */
  approvals: Approval[];
  needs: WorkItem[];
  inProgress: WorkItem[];
  done: WorkItem[];
}

/** "Needs you" (open with a need), "In progress" (the other open ones), "Done lately". */
export function olderGroups(
  items: readonly WorkItem[],
  approvals: readonly Approval[],
): OlderGroups {
  const needs: WorkItem[] = [];
  const inProgress: WorkItem[] = [];
  const done: WorkItem[] = [];
  for (const item of items) {
    if (item.task.status === "done") done.push(item);
    else if (needOf(item) && !isPendingSuggestion(item.task)) needs.push(item);
    else inProgress.push(item);
  }
  return {
    approvals: looseApprovals(items, approvals),
    needs,
    inProgress,
    done: byCompletion(done),
  };
}

export const olderCounts = (g: OlderGroups): HeaderCounts => ({
  needs: g.approvals.length + g.needs.length,
  inProgress: g.inProgress.length,
});

export const EMPTY_TEXT =
  "Nothing here yet. Tasks you hand to agents, and tasks shown to your projects, appear here.";
