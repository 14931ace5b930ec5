// What a budget card says, and the editor's draft with its checks.
import {
  formatBudgetAmount,
  formatUsedOfLimit,
  periodAdjective,
  periodPer,
  type Metric,
  type Period,
} from "../../../lib/format";
import type { Budget, BudgetFields, UsageScope } from "../client";

/** Each-person budgets list this many people before "And {n} more. ". */
export const PEOPLE_SHOWN = 5;

export const DEFAULT_LIMIT = "20";

const STATE_LABELS: Record<Budget["state"], string> = {
  ok: "On track",
  warning: "80% used",
  reached: "Used up",
};

const PERIOD_NOW: Record<Period, string> = {
  day: "today",
  week: "this week",
  month: "this month",
};

export function stateLabel(state: Budget["state"]): string {
  return STATE_LABELS[state] ?? STATE_LABELS.ok;
}

/** "today", "this week", "this month". */
export function periodNow(period: Period): string {
  return PERIOD_NOW[period] ?? PERIOD_NOW.month;
}

/** "$20.00 a month", "50 runs a day", "2 h a week". */
export function budgetTitle(b: Pick<Budget, "metric" | "limit" | "period">): string {
  return `${formatBudgetAmount(b.metric, b.limit)} ${periodPer(b.period)}`;
}

/** How full the meter is drawn, 0 to 100. */
export function meterPercent(used: number, limit: number): number {
  if (!(limit > 0) || !Number.isFinite(used)) return used > 0 ? 100 : 0;
  return Math.min(100, Math.max(0, (used / limit) * 100));
}

export interface CoverNames {
  /** The view the card is shown in. */
  view: UsageScope;
  /** The agent the budget is about (the budget's own in the mine view, else the current one). */
  agentName: string | null;
  /** The named person of a one-person budget. */
  personName: string;
}

/** What a budget covers, as its card says. */
export function coversText(b: Pick<Budget, "scope" | "appliesTo">, names: CoverNames): string {
  const agent = b.scope === "agent" ? names.agentName : null;
  const of = agent ? ` of ${agent}` : " of any agent";
  const mine = names.view === "mine";
  switch (b.appliesTo) {
    case "member":
      return mine ? `Your requests${of}` : `${names.personName}'s requests`;
    case "each":
      return mine ? `Your requests${of}. Everyone has the same.` : "Each person's own requests";
    default:
      return agent ? `Everything ${agent} runs` : "Every run in the workspace";
  }
}

/** The people an each-person budget lists, and how many more there are. */
export function peopleShown<T>(people: readonly T[] | undefined): { shown: T[]; more: number } {
  const all = people ?? [];
  return { shown: all.slice(0, PEOPLE_SHOWN), more: Math.max(0, all.length - PEOPLE_SHOWN) };
}

/** "And 2 more. Each has $5.00 this month." */
export function eachSummary(b: Pick<Budget, "metric" | "limit" | "period">, more: number): string {
  const rest = more > 0 ? `And ${more} more. ` : "";
  return `${rest}Each has ${formatBudgetAmount(b.metric, b.limit)} this ${b.period}.`;
}

/** The requests a budget holds, with what a manager can do about them. */
export function heldText(held: number, canManage: boolean): string | null {
  if (!(held > 0)) return null;
  const waiting =
    held === 1 ? "1 request is waiting on it." : `${held} requests are waiting on it.`;
  return canManage ? `${waiting} Raise it, or let one through from its card.` : waiting;
}

export function sectionTitle(view: UsageScope): string {
  if (view === "workspace") return "Workspace cap";
  return view === "agent" ? "Budgets" : "Budgets that cover you";
}

export function emptyText(view: UsageScope, agentName: string | null): string | null {
  if (view === "workspace")
    return "No cap. Set one to hear when the workspace's agents near a limit, or to pause them there.";
  if (view === "agent")
    return `No budgets. Add one to hear when ${agentName || "it"} nears a limit, or to pause it there.`;
  return null;
}

// ---- The editor ----

export interface BudgetDraft {
  appliesTo: Budget["appliesTo"];
  memberId: string | null;
  metric: Metric;
  period: Period;
  /** As typed: digits and "." only. */
  limit: string;
  onExceed: Budget["onExceed"];
}

export function newDraft(): BudgetDraft {
  return {
    appliesTo: "all",
    memberId: null,
    metric: "usd",
    period: "month",
    limit: DEFAULT_LIMIT,
    onExceed: "warn",
  };
}

export function draftOf(b: Budget): BudgetDraft {
  return {
    appliesTo: b.appliesTo,
    memberId: b.memberId ?? null,
    metric: b.metric,
    period: b.period,
    limit: plainNumber(b.limit),
    onExceed: b.onExceed,
  };
}

/** Keeps what a money or count field may hold: digits and ".". */
export function digitsAndDot(text: string): string {
  return text.replace(/[^0-9.]/g, "");
}

/** A number as a field shows it, never in exponent form. */
export function plainNumber(n: number): string {
  if (!Number.isFinite(n)) return "";
  const text = String(n);
  if (!/e/i.test(text)) return text;
  return n
    .toFixed(12)
    .replace(/(\.\d*?)0+$/, "$1")
    .replace(/\.$/, "");
}

/** A typed number, or NaN for anything but digits with at most one ".". */
export function parseAmount(text: string): number {
  const t = text.trim();
  if (!/^(\d+\.?\d*|\.\d+)$/.test(t)) return Number.NaN;
  return Number(t);
}

export interface DraftErrors {
  limit?: string;
  /** No one is chosen for a one-person budget. */
  member?: boolean;
}

export function checkDraft(d: BudgetDraft): DraftErrors {
  const errors: DraftErrors = {};
  const limit = parseAmount(d.limit);
  if (!(limit > 0)) errors.limit = "More than nothing";
  else if (d.metric === "runs" && !Number.isInteger(limit)) errors.limit = "A whole number of runs";
  if (d.appliesTo === "member" && !d.memberId) errors.member = true;
  return errors;
}

export function draftValid(d: BudgetDraft): boolean {
  const e = checkDraft(d);
  return !e.limit && !e.member;
}

/** The fields sent for a draft; `memberId` only for a one-person budget. */
export function draftFields(
  d: BudgetDraft,
  scope: Budget["scope"],
  agentId: string | null,
): BudgetFields {
  return {
    scope,
    agentId: scope === "agent" ? agentId : null,
    appliesTo: d.appliesTo,
    memberId: d.appliesTo === "member" ? d.memberId : null,
    period: d.period,
    metric: d.metric,
    limit: parseAmount(d.limit),
    onExceed: d.onExceed,
  };
}

/** "Its monthly limit. Weeks start on Monday. Days start at midnight where you are." */
export function limitHint(period: Period): string {
  const weeks = period === "week" ? "Weeks start on Monday. " : "";
  return `Its ${periodAdjective(period)} limit. ${weeks}Days start at midnight where you are.`;
}

export function warnDetail(scope: Budget["scope"]): string {
  const who = scope === "agent" ? "Its managers hear" : "Owners hear";
  return `Runs carry on. ${who} at 80% and when it's used up.`;
}

export const PAUSE_DETAIL =
  "New requests wait with a “Budget reached” card until it starts again, someone raises it, or lets one through.";

/** What "Used of limit" says next to a meter: "$4.00 of $20.00 this month". */
export function usedLine(b: Pick<Budget, "metric" | "used" | "limit" | "period">): string {
  return `${formatUsedOfLimit(b.metric, b.used, b.limit)} ${periodNow(b.period)}`;
}
