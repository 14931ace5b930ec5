// How an automation and its runs are doing: what needs a look, the pills, the budget meter and
// the short figures of a run.
import { MONTHS, WEEKDAYS, countOf, sentenceDate, zoneWallTime } from "../lib/dates";
import { formatRunCost, formatRunDuration } from "../lib/format";
import type { Automation, Budget, BudgetPeriod, PausedReason, RunRecord } from "./types";

/** Whether the automation's agent still exists; without a look-up only a missing id counts. */
export type AgentCheck = (agentId: string) => boolean;

export const OVER_BUDGET = "Over its budget";

/**
 * What needs a look, in order of weight; null when it's fine. An automation needs a look when
 * this is non-null.
 */
export function attention(a: Automation, agentExists?: AgentCheck): string | null {
  if (a.paused) {
    switch (a.pausedReason) {
      case "failures":
        return `Paused after ${a.consecutiveFailures} failed runs in a row`;
      case "budget":
        return "Paused: it used its budget";
      case "room_archived":
        return "Paused: its room is archived";
      case "app_moved":
        return "Paused: the app it reads moved to another conversation";
    }
  }
  if (!a.agentId || (agentExists && !agentExists(a.agentId))) return "Its agent was removed";
  if (a.budgetUse?.state === "over") return OVER_BUDGET;
  if (a.lastRun?.status === "failed") return "Its last run failed";
  return null;
}

export function needsLook(a: Automation, agentExists?: AgentCheck): boolean {
  return attention(a, agentExists) !== null;
}

const ADVICE: Partial<Record<PausedReason, string>> = {
  failures: "Check its last run, fix what's wrong, then resume it.",
  budget: "It resumes by itself when the next period starts, or raise its budget.",
  room_archived: "It resumes when the room is restored.",
  app_moved:
    "This room can't see the app any more. Move the app back, or move this automation where the app lives.",
};

/** The detail panel's advice after the attention text, for a pause with a reason. */
export function attentionAdvice(a: Automation): string | null {
  return a.paused && a.pausedReason ? (ADVICE[a.pausedReason] ?? null) : null;
}

/** The gold marking: paused for a reason other than a manual pause, or over its budget. */
export function attentionIsGold(a: Automation): boolean {
  return (
    (a.paused && !!a.pausedReason && a.pausedReason !== "manual") || a.budgetUse?.state === "over"
  );
}

/**
 * The notice of a manual pause: "Paused by {name} on {date}: it doesn't run by itself, and
 * webhook calls are held." (the name and date when known).
 */
export function manualPauseNote(
  byName: string | null,
  pausedAt: string | null | undefined,
  now: Date = new Date(),
): string {
  const by = byName ? ` by ${byName}` : "";
  const on = sentenceDate(pausedAt, now);
  const when = on ? ` on ${on}` : "";
  return `Paused${by}${when}: it doesn't run by itself, and webhook calls are held.`;
}

export type PillTone = "ok" | "neutral" | "info" | "warning" | "danger";

export interface Pill {
  label: string;
  tone: PillTone;
  /** The tooltip, when the label doesn't say it all. */
  title?: string;
}

const PAUSED_PILLS: Partial<Record<PausedReason, string>> = {
  failures: "Paused: failing",
  budget: "Paused: budget",
  app_moved: "Paused: app moved",
  room_archived: "Paused: room archived",
};

/** The status pill: paused (plain for a manual pause), running, needing a look, or on. */
export function statusPill(a: Automation, agentExists?: AgentCheck): Pill {
  if (a.paused) {
    const reasoned = a.pausedReason ? PAUSED_PILLS[a.pausedReason] : undefined;
    return reasoned ? { label: reasoned, tone: "warning" } : { label: "Paused", tone: "neutral" };
  }
  if (a.lastRun?.status === "pending") return { label: "Running", tone: "info" };
  const look = attention(a, agentExists);
  if (look) {
    return {
      label: look === OVER_BUDGET ? "Over budget" : "Needs a look",
      tone: "warning",
      title: look,
    };
  }
  return { label: "On", tone: "ok" };
}

/** A run's pill. */
export function runPill(run: Pick<RunRecord, "status" | "runStatus">): Pill {
  switch (run.status) {
    case "pending":
      if (run.runStatus === "approval") return { label: "Waiting for approval", tone: "info" };
      if (run.runStatus === "queued") return { label: "Waiting", tone: "info" };
      return { label: "Running", tone: "info" };
    case "completed":
      return { label: "Done", tone: "ok" };
    case "skipped":
      return { label: "Skipped", tone: "neutral" };
    default:
      return { label: "Failed", tone: "danger" };
  }
}

/** A run row's figures: duration and cost joined by " · ", or "rev {n}" with neither. */
export function runFigures(run: Pick<RunRecord, "durationMs" | "costUsd" | "revision">): string {
  const parts: string[] = [];
  if (run.durationMs != null && Number.isFinite(run.durationMs)) {
    parts.push(formatRunDuration(run.durationMs));
  }
  if (run.costUsd != null && Number.isFinite(run.costUsd)) parts.push(formatRunCost(run.costUsd));
  return parts.length ? parts.join(" · ") : `rev ${run.revision}`;
}

const PERIOD_WORDS: Record<BudgetPeriod, string> = {
  day: "today",
  week: "this week",
  month: "this month",
};

export interface BudgetMeter {
  /** The used share: the larger of runs and minutes over their limits (may pass 1). */
  share: number;
  /** The bar's fill, 0 to 100. */
  percent: number;
  over: boolean;
  /** "Used this week: ", or "Used up this week" (in bold, then ": ") when over. */
  heading: string;
  /** "3 of 50 runs, 12 of 60 minutes" for the limits that are set. */
  used: string;
  /** "Pauses when used" or "Warns when used". */
  action: string;
}

/** The budget meter of an automation with a budget. */
export function budgetMeter(budget: Budget, use: Automation["budgetUse"]): BudgetMeter {
  const runs = use?.runs ?? 0;
  const minutes = use?.minutes ?? 0;
  const shares: number[] = [];
  const parts: string[] = [];
  if (budget.runs) {
    shares.push(runs / budget.runs);
    parts.push(`${Math.round(runs)} of ${budget.runs} runs`);
  }
  if (budget.minutes) {
    shares.push(minutes / budget.minutes);
    parts.push(`${Math.round(minutes)} of ${budget.minutes} minutes`);
  }
  const share = shares.length ? Math.max(...shares) : 0;
  const over = use?.state === "over";
  const period = PERIOD_WORDS[budget.period] ?? budget.period;
  return {
    share,
    percent: Math.min(100, Math.max(0, share * 100)),
    over,
    heading: over ? `Used up ${period}` : `Used ${period}: `,
    used: parts.join(", "),
    action: budget.action === "pause" ? "Pauses when used" : "Warns when used",
  };
}

/** "3 failed runs in a row (2)": after "Pauses after", with the failures so far when any. */
export function failureLimitText(a: { failureLimit: number; consecutiveFailures: number }): string {
  const so = a.consecutiveFailures > 0 ? ` (${a.consecutiveFailures})` : "";
  return `${a.failureLimit} failed ${a.failureLimit === 1 ? "run" : "runs"} in a row${so}`;
}

/** "1 failure", "3 failures": the failure limit's options. */
export function failureLimitLabel(n: number): string {
  return countOf(n, "failure");
}

/** "Mon 2 Mar, 09:00": a time as the clock reads in the zone; "" for an unreadable one. */
export function zoneTime(at: string | null | undefined, zone: string): string {
  const d = at ? new Date(at) : null;
  const wall = d ? (zoneWallTime(d, zone) ?? zoneWallTime(d)) : null;
  if (!wall) return "";
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${WEEKDAYS[wall.weekday]!.slice(0, 3)} ${wall.day} ${MONTHS[wall.month]!.slice(0, 3)}, ${pad(wall.hour)}:${pad(wall.minute)}`;
}
