// What the usage report says: notices, figures, notes, breakdown lines and the foot.
import { countOf } from "../../lib/dates";
import {
  formatCount,
  formatDuration,
  formatMoney,
  formatResetTime,
  formatUsedOfLimit,
  periodAdjective,
} from "../../lib/format";
import type { CostlyRun, UsageLine, UsageNoticeRecord, UsageScope, UsageTotals } from "./client";

const MINUS = "\u2212";

const capitalise = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

export interface NoticeNames {
  /** The agent's name; only asked for notices about an agent. */
  agent(id: string): string;
  /** A person's first name. */
  person(id: string): string;
}

/** "Mira's daily budget on Scout is used up. $5.00 of $5.00. New requests wait until …". */
export function noticeText(notice: UsageNoticeRecord, names: NoticeNames, locale?: string): string {
  const whose = notice.memberId ? `${names.person(notice.memberId)}'s ` : "";
  const period = periodAdjective(notice.period);
  const what = notice.agentId
    ? `${whose}${period} budget on ${names.agent(notice.agentId)}`
    : `${whose}${period} workspace cap`;
  const reached = notice.level === "reached";
  const reset = formatResetTime(notice.resetsAt, locale);
  let text = `${capitalise(what)} ${reached ? "is used up." : "is 80% used."}`;
  text += ` ${formatUsedOfLimit(notice.metric, notice.used, notice.limit)}.`;
  text +=
    reached && notice.onExceed === "pause"
      ? ` New requests wait until ${reset}, or until it's raised.`
      : ` It starts again ${reset}.`;
  return text;
}

/** "+20% on", "−5% on" or "Same as", then " the {n} days before". */
export function changeText(current: number, previous: number, days: number): string {
  const pct = Math.round(((current - previous) / previous) * 100);
  const lead = pct === 0 ? "Same as" : pct > 0 ? `+${pct}% on` : `${MINUS}${-pct}% on`;
  return `${lead} the ${days} days before`;
}

export interface Figure {
  id: "cost" | "runs" | "running" | "tokens";
  value: string;
  label: string;
  detail: string | null;
}

/** The four figures over the report. `days` is the range's length. */
export function figures(totals: UsageTotals, previous: UsageTotals | null, days: number): Figure[] {
  let costDetail: string | null = null;
  if (previous?.costUsd) {
    costDetail = changeText(totals.costUsd ?? 0, previous.costUsd, days);
  } else if (totals.unpriced > 0) {
    costDetail = `${countOf(totals.unpriced, "run")} without a cost`;
  }
  return [
    { id: "cost", value: formatMoney(totals.costUsd ?? 0), label: "cost", detail: costDetail },
    {
      id: "runs",
      value: formatCount(totals.runs),
      label: totals.runs === 1 ? "run" : "runs",
      detail: totals.failed > 0 ? `${formatCount(totals.failed)} didn't finish` : null,
    },
    {
      id: "running",
      value: formatDuration(totals.seconds),
      label: "running",
      detail: `${formatCount(totals.toolCalls)} tool call${totals.toolCalls === 1 ? "" : "s"}`,
    },
    {
      id: "tokens",
      value: formatCount(totals.inputTokens + totals.outputTokens),
      label: "tokens",
      detail: `${formatCount(totals.inputTokens)} in · ${formatCount(totals.outputTokens)} out`,
    },
  ];
}

/** The note under the chart when some runs have no cost. */
export function unpricedNote(unpriced: number, canSetPrices: boolean): string {
  const one = unpriced === 1;
  const its = one ? "its" : "their";
  const head = `${countOf(unpriced, "run")} ${one ? "has" : "have"} no cost: ${its} runtime didn't report one (Codex doesn't). `;
  return (
    head +
    (canSetPrices
      ? `Set prices for ${its} models below.`
      : `The workspace's owners can set prices for ${its} models.`)
  );
}

export function footText(scope: UsageScope, timeZone: string): string {
  return (
    `Days are in your time zone (${timeZone.replace(/_/g, " ")}). Costs are what each runtime ` +
    "reported (Claude Code reports what a run would cost at API prices, on any plan) or, " +
    "without one, the price table's. " +
    (scope === "mine"
      ? "Only your own requests."
      : "Never what was asked: a private room is named only to its members.")
  );
}

export type BreakdownKind = "agents" | "people" | "places" | "models";

const BREAKDOWNS: readonly { id: BreakdownKind; label: string; title: string }[] = [
  { id: "agents", label: "Agents", title: "By agent" },
  { id: "people", label: "People", title: "By person" },
  { id: "places", label: "Places", title: "By place" },
  { id: "models", label: "Models", title: "By model" },
];

/** The breakdown tabs a view offers. */
export function breakdownTabs(scope: UsageScope, compact: boolean) {
  return BREAKDOWNS.filter(
    (b) =>
      !(scope === "agent" && b.id === "agents") &&
      !(compact && (b.id === "people" || b.id === "models")),
  );
}

export function defaultBreakdown(scope: UsageScope, compact: boolean): BreakdownKind {
  const tabs = breakdownTabs(scope, compact);
  const wanted: BreakdownKind = scope === "agent" ? "people" : "agents";
  return tabs.some((t) => t.id === wanted) ? wanted : tabs[0]!.id;
}

export const breakdownTitle = (kind: BreakdownKind) => BREAKDOWNS.find((b) => b.id === kind)!.title;

/** Each line's bar as a percentage of the largest: by cost when the range cost something, else runs. */
export function lineShares(lines: readonly UsageLine[], byCost: boolean): number[] {
  const values = lines.map((l) => (byCost ? (l.costUsd ?? 0) : l.runs));
  const max = Math.max(0, ...values);
  return values.map((v) => (v > 0 && max > 0 ? Math.max(2, (v / max) * 100) : 0));
}

export interface RunNames {
  viewerId: string | null | undefined;
  /** A member's first name, or null for someone who left. */
  firstName(id: string): string | null;
  stamp(at: string): string;
}

/** "For you · Oct 21 · 12m · gpt-5 · didn't finish". */
export function costlyRunLine(run: CostlyRun, names: RunNames): string {
  const who = !run.requestedBy
    ? "someone who left"
    : run.requestedBy === names.viewerId
      ? "you"
      : (names.firstName(run.requestedBy) ?? "someone who left");
  let text = `For ${who} · ${names.stamp(run.startedAt)} · ${formatDuration(run.seconds)}`;
  if (run.model) text += ` · ${run.model}`;
  if (run.status === "cancelled") text += " · stopped";
  else if (run.status === "failed") text += " · didn't finish";
  return text;
}

/** "1.2K tokens", with " · priced" when the price table gave its cost. */
export function costlyRunTokens(run: CostlyRun): string {
  const text = `${formatCount(run.inputTokens + run.outputTokens)} tokens`;
  return run.costSource === "prices" ? `${text} · priced` : text;
}
