// What the Activity section says: its figures, each recent run's mark and line, each
// check-back's line.
import type { Conversation } from "../../../lib/live";
import { clockDuration, shortStamp } from "../../../lib/dates";
import type { AgentStats, Followup, RecentRun } from "../../admin/types";
import { dueWhen } from "../../requests/followup/phrases";

const UNKNOWN = "—";

export interface Figures {
  runs: string;
  average: string;
  success: string;
}

/** Runs this week, the average run as minutes:seconds, the share finished without errors. */
export function figures(stats: AgentStats | null): Figures {
  if (!stats) return { runs: UNKNOWN, average: UNKNOWN, success: UNKNOWN };
  return {
    runs: String(stats.runsThisWeek),
    average: clockDuration(stats.averageSeconds),
    success: stats.successRate === null ? UNKNOWN : `${Math.round(stats.successRate * 100)}%`,
  };
}

const RUN_MARKS: Record<string, string> = {
  succeeded: "Finished",
  running: "Running",
  failed: "Failed",
  cancelled: "Stopped",
  declined: "Declined",
  queued: "Waiting",
  approval: "Waiting for approval",
  interrupted: "Interrupted",
};

export function runMark(status: string): string {
  return RUN_MARKS[status] ?? status;
}

/** The tone a run's mark takes. */
export function runTone(status: string): "success" | "danger" | "warning" | "neutral" {
  if (status === "succeeded") return "success";
  if (status === "failed" || status === "interrupted") return "danger";
  if (status === "queued" || status === "approval" || status === "running") return "warning";
  return "neutral";
}

/** "#room", "a private chat", the conversation's title, or "a conversation". */
export function runWhere(
  conversation: Conversation | undefined,
  title: (c: Conversation) => string,
): string {
  if (!conversation) return "a conversation";
  if (conversation.kind === "room") return `#${conversation.name ?? ""}`;
  if (conversation.kind === "agent") return "a private chat";
  return title(conversation) || "a conversation";
}

/** "running", "waiting", or how long it took. */
export function runLength(run: Pick<RecentRun, "status" | "durationSeconds">): string {
  if (run.status === "running") return "running";
  if (run.status === "queued" || run.status === "approval") return "waiting";
  return typeof run.durationSeconds === "number" ? clockDuration(run.durationSeconds) : "";
}

export interface RunNames {
  viewerId: string | undefined;
  firstName(memberId: string): string;
  where: string;
  now?: Date;
}

/** "{You | first name} · {where} · {time}". */
export function runLine(run: RecentRun, names: RunNames): string {
  const who = !run.requestedBy
    ? "Someone"
    : run.requestedBy === names.viewerId
      ? "You"
      : names.firstName(run.requestedBy);
  return [who, names.where, shortStamp(run.createdAt, names.now)].filter(Boolean).join(" · ");
}

const FOLLOWUP_STATES: Record<Followup["status"], string> = {
  pending: "Waiting",
  running: "Checking back",
  done: "Checked back",
  cancelled: "Cancelled",
  failed: "Couldn't check back",
};

/** Waiting and running ones, then the rest of the last 7 days. */
export function splitFollowups(list: readonly Followup[]): { open: Followup[]; past: Followup[] } {
  const isOpen = (f: Followup) => f.status === "pending" || f.status === "running";
  return { open: list.filter(isOpen), past: list.filter((f) => !isOpen(f)) };
}

export interface FollowupNames {
  viewerId: string | undefined;
  firstName(memberId: string): string;
  now?: Date;
}

/** "{state} · {due} · {where}", then " · for {you | first name}" and " · {reason}". */
export function followupLine(f: Followup, names: FollowupNames): string {
  const parts = [FOLLOWUP_STATES[f.status] ?? f.status, dueWhen(f.dueAt, names.now)];
  if (f.where) parts.push(f.where);
  if (f.askedBy) {
    parts.push(`for ${f.askedBy === names.viewerId ? "you" : names.firstName(f.askedBy)}`);
  }
  if (f.reason) parts.push(f.reason);
  return parts.join(" · ");
}
