// Approvals that stand on their own: those whose run isn't the run of a listed task. A listed
// task already shows its approval on its own row, so these are the only ones drawn apart.
import type { Todo } from "../../lib/api/types";
import { plainText, type Approval } from "../../lib/live";
import type { WorkItem } from "../todos/client";
import { agentOf } from "../todos/rules";

/** The run a task's agent is on (its agent's run, else the task's own run id). */
export function taskRunId(task: Todo): string | null {
  const run = agentOf(task)?.run as { id?: unknown } | null | undefined;
  const id = run?.id ?? task.runId;
  return typeof id === "string" && id ? id : null;
}

/** The waiting approvals no listed task stands for, in their order; all of them until items load. */
export function looseApprovals(
  items: readonly WorkItem[] | null,
  approvals: readonly Approval[],
): Approval[] {
  const listed = new Set<string>();
  for (const item of items ?? []) {
    const run = taskRunId(item.task);
    if (run) listed.add(run);
  }
  return approvals.filter((a) => !listed.has(a.run.id));
}

/** How much of the request a row shows. */
export const REQUEST_CHARS = 140;

/** "{requester} asks {agent}", and the request as plain text cut short, " · " and where. */
export function approvalLines(
  approval: Approval,
  names: { requester: string; agent: string },
): { title: string; detail: string } {
  const request = Array.from(plainText(approval.text ?? ""))
    .slice(0, REQUEST_CHARS)
    .join("")
    .trimEnd();
  const where = typeof approval.where === "string" ? approval.where.trim() : "";
  return {
    title: `${names.requester} asks ${names.agent}`,
    detail: [request, where].filter(Boolean).join(" · "),
  };
}
