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

/** The card's line, or null when the run needs no card (it succeeded). */
export function runLine(run: Run, agent: string, computer: string | null): string | null {
  const error = typeof run.error === "string" ? run.error.trim() : "";
  switch (displayStatus(run)) {
    case "succeeded":
      return null;
    case "waiting":
      return `${agent} is waiting for ${computer ?? "its computer"} to come online`;
    case "queued": {
      const ahead = typeof run.position === "number" && run.position > 0 ? run.position : 0;
      return `${agent} is queued${ahead ? ` · ${ahead} ahead` : ""}`;
    }
    case "running":
      return `${agent} is working`;
    case "approval":
      return `${agent} is waiting for approval to run.`;
    case "cancelled":
      return `${agent} was stopped. Nothing after that point was saved.`;
    case "declined":
      return `${agent} didn't run: ${error || "its owner declined"} Ask again, or use another agent.`;
    case "interrupted":
      return `${agent} was interrupted: ${error ? lowerFirst(error) : "its outcome isn't known."}`;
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
