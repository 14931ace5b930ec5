// The words and tones for an agent's state on a to-do and for a task run's state.
import type { Todo } from "../../../lib/api/types";
import { agentState, runOf, subtasksOf } from "./fields";

export type LabelTone = "ok" | "warning" | "danger" | "agent" | "neutral";

export interface StateLabel {
  label: string;
  tone: LabelTone;
  /** The agent is at it: its portrait moves. */
  working: boolean;
}

const still = (label: string, tone: LabelTone): StateLabel => ({ label, tone, working: false });

const openPermissions = (value: unknown): number =>
  Array.isArray(value) ? value.length : typeof value === "number" ? value : 0;

/**
 * The label of the to-do's agent, or null when none works on it.
 * `approver`: the name of the agent's owner, for a run waiting for approval.
 */
export function agentStateLabel(todo: Todo, approver?: string | null): StateLabel | null {
  switch (agentState(todo)) {
    case "blocked":
      return still("Blocked", "warning");
    case "review":
      return still("Ready for review", "ok");
    case "plan":
      return still("Plan to approve", "warning");
    case "failed":
      return still("Didn't finish", "danger");
    case "subtasks": {
      const s = subtasksOf(todo);
      const label = s && s.total > 0 ? `Sub-tasks · ${s.done} of ${s.total}` : "Sub-tasks";
      return { label, tone: s && s.blocked > 0 ? "warning" : "agent", working: true };
    }
    case "working":
      return workingLabel(todo, approver);
    default:
      return null;
  }
}

function workingLabel(todo: Todo, approver?: string | null): StateLabel {
  const run = runOf(todo);
  if (run?.status === "approval") {
    return still(`Waiting for ${approver || "its owner"} to approve`, "warning");
  }
  if (run?.status === "queued") {
    if (run.waitReason === "paused") return still("Paused", "neutral");
    if (run.waitReason === "computer_offline") {
      return still("Queued · its computer is offline", "neutral");
    }
    const ahead = typeof run.position === "number" ? run.position : 0;
    return still(ahead > 0 ? `Queued · ${ahead} ahead` : "Queued", "neutral");
  }
  if (run?.status === "running" && openPermissions(run.permissions) > 0) {
    return { label: "Needs your OK", tone: "warning", working: true };
  }
  return { label: "Working", tone: "agent", working: true };
}

const RUN_STATES: Record<string, [string, LabelTone]> = {
  open: ["Open", "neutral"],
  queued: ["Queued", "agent"],
  awaiting_approval: ["Waiting for approval", "warning"],
  working: ["Working", "agent"],
  blocked: ["Blocked", "warning"],
  ready_for_review: ["Ready for review", "warning"],
  completed: ["Done", "ok"],
  failed: ["Failed", "danger"],
  cancelled: ["Stopped", "neutral"],
  interrupted: ["Interrupted", "warning"],
};

/** A task run's state as the project and work views show it; unknown states read as open. */
export function runStateLabel(state: string | null | undefined): {
  label: string;
  tone: LabelTone;
} {
  const [label, tone] = RUN_STATES[state ?? ""] ?? RUN_STATES.open!;
  return { label, tone };
}

const ATTEMPT_WORDS: Record<string, string> = {
  approval: "waiting for approval",
  queued: "queued",
  running: "working",
  succeeded: "finished",
  failed: "failed",
  cancelled: "stopped",
  declined: "declined",
};

/** The run status word of an attempt; a status this client doesn't know is shown as sent. */
export const attemptRunWord = (status: string | null | undefined): string =>
  ATTEMPT_WORDS[status ?? ""] ?? status ?? "";
