// The words and numbers of the decision cards, as pure functions of their records.
import {
  formatBudgetAmount,
  formatResetTime,
  periodAdjective,
  type Metric,
  type Period,
} from "../../../lib/format";
import type { InterruptedItem, Run } from "../../../lib/live";
import type { RunPermission } from "../model";

/** A run's budget hold: the budget that keeps a queued run waiting. */
export interface BudgetHold {
  budgetId: string;
  scope: "agent" | "workspace";
  metric: Metric;
  limit: number;
  period: Period;
  /** Set when the budget is one person's share. */
  memberId?: string | null;
  resetsAt: string;
}

/** A permission request from the viewer's list, with what the card shows. */
export interface PermissionDetails extends Omit<RunPermission, "expiresAt"> {
  expiresAt?: string | null;
  agentMemberId?: string;
  runId?: string;
  tool?: string;
  input?: string;
  cwd?: string | null;
  where?: string;
  suggestedRule?: string | null;
}

export function budgetHoldOf(run: Run): BudgetHold | null {
  const hold = run.budget as BudgetHold | null | undefined;
  return hold && typeof hold === "object" && typeof hold.limit === "number" ? hold : null;
}

export const MAX_INPUT_CHARS = 600;
/** From this many seconds left the countdown reads in minutes. */
const MINUTES_FROM = 90;

/** Whole seconds until `expiresAt`, never below 0; null when there is no such time. */
export function secondsLeft(expiresAt: string | null | undefined, now: number): number | null {
  const at = expiresAt ? Date.parse(expiresAt) : NaN;
  if (Number.isNaN(at)) return null;
  return Math.max(0, Math.floor((at - now) / 1000));
}

/** "89 s", "2 min". */
export function timeLeftText(seconds: number): string {
  return seconds < MINUTES_FROM ? `${seconds} s` : `${Math.round(seconds / 60)} min`;
}

/** The input as shown: whole up to 600 characters, else its first 600 and "…". */
export function inputShown(input: string, showAll: boolean): { text: string; long: boolean } {
  const chars = Array.from(input);
  const long = chars.length > MAX_INPUT_CHARS;
  if (!long || showAll) return { text: input, long };
  return { text: `${chars.slice(0, MAX_INPUT_CHARS).join("")}…`, long };
}

/** An agent's name; "Removed agent" once it is gone. */
export function agentLabel(agent: { displayName?: string; removedAt?: string | null } | undefined) {
  return (!agent?.removedAt && agent?.displayName) || "Removed agent";
}

export function lowerFirst(text: string): string {
  return text ? text[0]!.toLowerCase() + text.slice(1) : text;
}

// ---- Budget hold ----

/** The raise field's first value: twice a runs limit, else 1.5 times to two decimals. */
export function raiseStart(metric: Metric, limit: number): string {
  if (metric === "runs") return String(limit * 2);
  return String(Math.round(limit * 1.5 * 100) / 100);
}

/** What typing leaves in the raise field: digits and "." only. */
export function limitChars(text: string): string {
  return text.replace(/[^\d.]/g, "");
}

export type RaiseCheck = { ok: true; limit: number } | { ok: false; why: string | null };

/** A new limit is a finite number above the current one, and whole for runs. */
export function checkRaise(text: string, metric: Metric, current: number): RaiseCheck {
  const value = text.trim() === "" ? NaN : Number(text);
  if (!Number.isFinite(value)) return { ok: false, why: null };
  if (metric === "runs" && !Number.isInteger(value)) {
    return { ok: false, why: "A whole number of runs" };
  }
  if (value <= current) {
    return { ok: false, why: `More than ${formatBudgetAmount(metric, current)}` };
  }
  return { ok: true, limit: value };
}

export interface HoldNames {
  agent: string;
  viewerId: string;
  /** First name of the person whose share it is. */
  personFirstName: string;
  /** First name of the agent's owner, when it has one. */
  ownerFirstName: string | null;
  mayRaise: boolean;
  locale?: string;
}

/** "Scout reached its monthly budget ($10.00). This request waits until Mon 1 Dec, 00:00." */
export function budgetHoldText(hold: BudgetHold, names: HoldNames): string {
  const period = periodAdjective(hold.period);
  const whose = hold.memberId
    ? hold.memberId === names.viewerId
      ? "your"
      : `${names.personFirstName}'s`
    : null;
  let what: string;
  if (hold.scope === "agent") {
    what = whose ? `${whose} ${period} budget on it` : `its ${period} budget`;
  } else {
    what = whose
      ? `${whose} ${period} share of the workspace's cap`
      : `the workspace's ${period} cap`;
  }
  const who = hold.scope === "agent" ? (names.ownerFirstName ?? "its owner") : "an owner";
  const until = formatResetTime(hold.resetsAt, names.locale);
  const tail = names.mayRaise ? "." : `, or until ${who} raises it.`;
  return `${names.agent} reached ${what} (${formatBudgetAmount(hold.metric, hold.limit)}). This request waits until ${until}${tail}`;
}

// ---- Permission ----

/** "Scout is waiting for Mira to allow: run the linter". */
export function waitingLineText(agent: string, deciderFirstName: string | null, summary: string) {
  return `${agent} is waiting for ${deciderFirstName ?? "its owner"} to allow: ${summary}`;
}

// ---- Recovery ----

const REQUEST_CHARS = 160;

export function recoveryTitle(item: InterruptedItem, agent: string): string {
  const title = item.task?.title?.trim();
  if (title) return `${agent} was interrupted on “${title}”`;
  return item.where ? `${agent} was interrupted in ${item.where}` : `${agent} was interrupted`;
}

function sentence(text: string): string {
  const t = text.trim();
  return /[.!?…]$/.test(t) ? t : `${t}.`;
}

export function recoveryLead(item: InterruptedItem): string {
  const error = item.run.error?.trim();
  return `${error ? sentence(error) : "Its outcome isn't known."} It may have done part of it. Nothing is redone until you decide.`;
}

/** The request in quotes, as plain text, when the run has no task to name it by. */
export function recoveryRequest(item: InterruptedItem, plain: (md: string) => string): string {
  if (item.task?.title?.trim()) return "";
  const text = Array.from(plain(item.text ?? ""))
    .slice(0, REQUEST_CHARS)
    .join("")
    .trim();
  return text ? `“${text}”` : "";
}

/** "Its working copy, fix/login with 3 changes not committed, is on Mira's laptop." */
export function worktreeText(worktree: InterruptedItem["worktree"]): string {
  if (!worktree?.branch) return "";
  const n = worktree.uncommitted ?? 0;
  const changes = n > 0 ? ` with ${n} ${n === 1 ? "change" : "changes"} not committed,` : "";
  return `Its working copy, ${worktree.branch}${changes} is on ${worktree.computerName || "its computer"}.`;
}

export function uncertainText(count: number | undefined): string {
  if (!count || count <= 0) return "";
  const what =
    count === 1 ? "A pull request it was opening" : `${count} things it did outside Pellmora`;
  return `${what} may or may not exist. Check with GitHub on its task first, so nothing's done twice.`;
}

export function resumeBlockedText(reason: string | null | undefined): string {
  return reason?.trim() ? `Can't resume: ${lowerFirst(reason.trim())}` : "";
}

export const RESUME_KEEPS_SESSION = "Continues its session where it stopped, on its computer";

export type RecoverAction = "leave" | "restart" | "resume";

export const RECOVER_TOASTS: Record<RecoverAction, string> = {
  resume: "Resumed where it stopped",
  restart: "Started again",
  leave: "Left as it was",
};
