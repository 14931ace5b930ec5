// The phrases of the pane's summaries, apart from their markup so tests read them directly.
import { countOf } from "../../../lib/dates";
import { formatMoney } from "../../../lib/format";
import { clockDuration } from "../../../lib/dates";
import type { Attempt, GitHubLink, Usage, WorkingCopy } from "./model";

export const changedFiles = (n: number) => countOf(n, "changed file");

export function attemptHead(a: Attempt, agentName: string, askerName: string | null): string {
  let text = `#${a.number} ${agentName}`;
  if (a.kind === "send_back") text += ", sent back";
  else if (a.kind === "recurring") text += ", repeating";
  if (askerName) text += ` · asked by ${askerName}`;
  return text;
}

/** "{other}" also changes a, b, c and 2 more. Maybe not a conflict… */
export function overlapWarning(o: NonNullable<WorkingCopy["overlaps"]>[number]): string {
  const who = o.title ? `“${o.title}”` : "Another task you can't see";
  const shown = o.files.slice(0, 3).join(", ");
  const more = o.files.length > 3 ? ` and ${o.files.length - 3} more` : "";
  return `${who} also changes ${shown}${more}. Maybe not a conflict: worth a look before merging.`;
}

export function copyChanges(w: WorkingCopy): string {
  const n = w.changedFiles?.length ?? 0;
  let text = n ? changedFiles(n) : "Nothing changed yet";
  if (w.uncommitted) text += ` · ${w.uncommitted} not committed`;
  if (w.status === "active") text += " · kept on its computer until it's merged or pushed";
  return text;
}

export const PR_TEXT = {
  draft: "Draft",
  open: "Open",
  merged: "Merged",
  closed: "Closed",
} as const;
export const PR_TONE = {
  draft: "neutral",
  open: "warning",
  merged: "ok",
  closed: "danger",
} as const;
export const REVIEW_TEXT = {
  approved: "Approved",
  changes_requested: "Changes requested",
  commented: "Reviewed with comments",
} as const;

export function githubWarning(action: { status: string; error?: string | null }): string | null {
  if (action.status === "failed")
    return `Opening its pull request failed: ${action.error || "GitHub refused it"}.`;
  if (action.status === "uncertain" || action.status === "pending")
    return "GitHub didn't answer when its pull request was opened, so it may or may not exist. Asking again checks first: never a second one.";
  return null;
}

/** Whether the caller's check is offered: some action is unsure but not failed. */
export const canCheckGitHub = (g: GitHubLink) =>
  (g.actions ?? []).some((a) => a.status === "uncertain" || a.status === "pending");

export function usageLine(u: Usage): string {
  let text = countOf(u.runs, "run");
  if (u.delegatedRuns) text += ` (${u.delegatedRuns} delegated to other agents)`;
  text += ` · ${clockDuration(u.seconds ?? 0)}`;
  if (u.costUsd == null) text += " · an unknown cost";
  else {
    text += ` · ${formatMoney(u.costUsd)}`;
    if (u.estimatedRuns) text += ", partly from the price table";
    if (u.hiddenCostRuns) text += ` · ${u.hiddenCostRuns} with a cost you can't see`;
  }
  return text;
}
