// What the try-out's run card says about a run, and which button it offers.
import type { Run } from "../lib/api/types";

export type RunAction = "stop" | "cancel" | "retry" | null;

/** A queued run waiting for its computer shows as "waiting"; every other run as its status. */
export function displayStatus(run: Pick<Run, "status"> & { waitReason?: unknown }): string {
  return run.status === "queued" && run.waitReason === "computer_offline" ? "waiting" : run.status;
}

function lowerFirst(text: string): string {
  return text ? text[0]!.toLowerCase() + text.slice(1) : text;
}

/** The one person the try-out knows: the user, who owns the agent. */
export interface RunViewer {
  memberId: string | null;
  firstName: string;
}

const RECOVERY: Record<string, string> = {
  leave: "left it as it was.",
  resume: "resumed it.",
  restart: "started it again.",
};

/** What was decided about an interrupted run, or that nothing was; null when it was someone else. */
function recoveryLine(run: Run, viewer: RunViewer): string | null {
  const recovery = run.recovery as { by?: unknown; action?: unknown } | null | undefined;
  if (!recovery) return "It may have done part of it; nothing is redone until someone decides.";
  const done = RECOVERY[String(recovery.action)];
  if (!done || !viewer.memberId || recovery.by !== viewer.memberId) return null;
  return `${viewer.firstName} ${done}`;
}

/** The card's line, or null when the run needs no card (it succeeded). */
export function runLine(
  run: Run,
  agent: string,
  computer: string | null,
  viewer: RunViewer,
): string | null {
  const error = typeof run.error === "string" ? run.error.trim() : "";
  switch (displayStatus(run)) {
    case "succeeded":
      return null;
    case "waiting":
      return `${agent} is waiting for ${computer ?? "its computer"} to come online`;
    case "queued": {
      if (run.waitReason === "paused") return `${agent} is paused · it starts when resumed`;
      const ahead = typeof run.position === "number" && run.position > 0 ? run.position : 0;
      return `${agent} is queued${ahead ? ` · ${ahead} ahead` : ""}`;
    }
    case "running":
      return `${agent} is working`;
    case "approval":
      return `${agent} is waiting for ${viewer.firstName || "its owner"} to approve this run.`;
    case "cancelled":
      return `${agent} was stopped. Nothing after that point was saved.`;
    case "declined":
      return `${agent} didn't run: ${error || "its owner declined"} Ask again, or use another agent.`;
    case "interrupted": {
      const line = `${agent} was interrupted: ${error ? lowerFirst(error) : "its outcome isn't known."}`;
      const after = recoveryLine(run, viewer);
      return after ? `${line} ${after}` : line;
    }
    case "failed":
      return `${agent} couldn't finish: ${error || "unknown error"}`;
    default:
      return `${agent} is working`;
  }
}

export function runAction(run: Run): RunAction {
  switch (displayStatus(run)) {
    case "running":
      return "stop";
    case "queued":
    case "waiting":
    case "approval":
      return "cancel";
    case "failed":
    case "cancelled":
    case "declined":
    case "interrupted":
      return "retry";
    default:
      return null;
  }
}

/** The newest run set off by the message. */
export function runForMessage(runs: readonly Run[], messageId: string): Run | null {
  let found: Run | null = null;
  for (const run of runs) {
    if (run.triggerMessageId !== messageId) continue;
    const at = String(run.createdAt ?? "");
    if (!found || at >= String(found.createdAt ?? "")) found = run;
  }
  return found;
}
