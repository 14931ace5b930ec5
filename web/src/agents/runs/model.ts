// What a run card says: its display state, status line, bars and the facts of its receipt.
// Pure functions of the run and what the caller knows about it; the card only lays them out.
import { formatCount, formatDuration } from "../../lib/format";
import { clockDuration, countOf } from "../../lib/dates";
import type { Run } from "../../lib/live";
import { toolPhrase, type ActivityEntry } from "./phrases";
import { displayState, inPhaseDisplay, runFields, str, type RunFields } from "./fields";

export {
  LIVE_STATES,
  displayState,
  inPhaseDisplay,
  runFields,
  type DisplayState,
  type RunFields,
  type RunPermission,
} from "./fields";

export function lowerFirst(text: string): string {
  return text ? text[0]!.toLowerCase() + text.slice(1) : text;
}

/** "Mira's laptop" → "laptop"; "computer" when the agent has none. */
export function computerShortName(name: string | null | undefined): string {
  if (!name) return "computer";
  const at = name.lastIndexOf("'s ");
  return at < 0 ? name : name.slice(at + 3);
}

/** What the status line needs to know beyond the run. */
export interface StatusFacts {
  computer: string | null;
  /** Whether a request is in the viewer's own permission list. */
  decides(requestId: string): boolean;
  firstName(memberId: string): string | null;
  /** "HH:MM"-style time of `reconnectBy`. */
  time(at: string): string;
}

/** The status line after the agent's name, when the run is not in the phase display. */
export function statusLine(fields: RunFields, facts: StatusFacts): string {
  const computer = facts.computer || "its computer";
  const state = displayState(fields);
  if (state === "queued") {
    if (fields.waitReason === "paused") return "is paused · it starts when resumed";
    const ahead = fields.position && fields.position > 0 ? fields.position : 0;
    return ahead ? `is queued · ${ahead} ahead` : "is queued";
  }
  if (state === "waiting") return `is waiting for ${computer} to come online`;
  if (fields.permissions.length > 0) {
    if (fields.permissions.some((p) => facts.decides(p.id))) return "needs your OK";
    const first = fields.permissions[0]!.deciderIds?.[0];
    const decider = (first && facts.firstName(first)) || "its owner";
    return `is waiting for ${decider} to allow a step`;
  }
  if (fields.activity.at(-1)?.kind === "attention") {
    return "is waiting for your approval in Claude Code";
  }
  if (fields.reconnectBy) {
    return `is working · ${computer} lost the connection; kept until ${facts.time(fields.reconnectBy)}`;
  }
  return "is working";
}

export type StatusIcon = "list-ordered" | "plug-zap" | "hand" | "spinner";

export function statusIcon(fields: RunFields): StatusIcon {
  const state = displayState(fields);
  if (state === "queued") return "list-ordered";
  if (state === "waiting") return "plug-zap";
  if (fields.permissions.length > 0 || fields.activity.at(-1)?.kind === "attention") return "hand";
  return "spinner";
}

/** Whether the summary unfolds, and its title. */
export function unfolding(fields: RunFields, hasSession: boolean): { can: boolean; title: string } {
  const state = displayState(fields);
  const waits = state === "queued" || state === "waiting";
  const can = waits || fields.activity.length > 0 || (inPhaseDisplay(fields) && hasSession);
  return { can, title: waits ? "Why hasn't it started?" : "Show what it has done" };
}

/** The sentence of an ended run's bar (failed, cancelled, declined). */
export function endLine(agent: string, fields: RunFields): string {
  switch (fields.status) {
    case "cancelled":
      return `${agent} was stopped. Nothing after that point was saved.`;
    case "declined":
      return `${agent} didn't run: ${fields.error || "its owner declined"} Ask again, or use another agent.`;
    default:
      return `${agent} couldn't finish: ${fields.error || "unknown error"}`;
  }
}

const RECOVERED: Record<string, string> = {
  leave: "left it as it was.",
  resume: "resumed it.",
  restart: "started it again.",
};

/**
 * The interrupted bar. A decision by someone the caller can't name leaves its sentence out
 * rather than naming the wrong person.
 */
export function interruptedLine(
  agent: string,
  fields: RunFields,
  firstName: (memberId: string) => string | null,
): string {
  const head = `${agent} was interrupted: ${fields.error ? lowerFirst(fields.error) : "its outcome isn't known."}`;
  const recovery = fields.recovery;
  if (!recovery)
    return `${head} It may have done part of it; nothing is redone until someone decides.`;
  const done = RECOVERED[str(recovery.action)];
  const who = recovery.by ? firstName(recovery.by) : null;
  return done && who ? `${head} ${who} ${done}` : head;
}

export interface ApprovalFacts {
  agent: string;
  /** As the owner, as a backup approver, or not at all. */
  approver: "owner" | "backup" | null;
  requester: string;
  owner: string;
  computer: string | null;
}

/** The approval bar's sentence. */
export function approvalLine(fields: RunFields, facts: ApprovalFacts): string {
  const reason =
    fields.authorization?.basis && fields.authorization.basis !== "owner_approval"
      ? str(fields.authorization.reason).trim()
      : "";
  const tail = reason ? ` ${reason}` : "";
  if (!facts.approver) {
    return `${facts.agent} is waiting for ${facts.owner} to approve this run.${tail}`;
  }
  const whose = facts.approver === "owner" ? "your" : `${facts.owner}'s`;
  return `${facts.requester} wants to use ${facts.agent} on ${whose} ${computerShortName(facts.computer)}. It will read the thread.${tail}`;
}

/** Where another run was asked, for "Ahead of this". */
export function whereLabel(
  conversation: { kind?: string; name?: string | null } | undefined,
): string {
  if (!conversation) return "another conversation";
  if (conversation.kind === "room" && conversation.name) return `#${conversation.name}`;
  if (conversation.kind === "agent") return "your private chat";
  if (conversation.kind === "dm") return "a direct message";
  return "another conversation";
}

/** The request ahead as plain text without @handles, at most 52 characters. */
export function aheadText(plain: string): string {
  const text = plain
    .replace(/(^|\s)@[\w.-]+/g, "$1")
    .replace(/\s+/g, " ")
    .trim();
  return Array.from(text).slice(0, 52).join("").trim() || "another request";
}

/** Seconds between two times, never below 0; null when either is missing. */
export function secondsBetween(from: unknown, to: number): number | null {
  if (typeof from !== "string" || !Number.isFinite(to)) return null;
  const start = Date.parse(from);
  if (!Number.isFinite(start)) return null;
  return Math.max(0, Math.floor((to - start) / 1000));
}

/** The running time of a run since it started, up to when it finished: "4:05", "1:02:03". */
export function runElapsed(run: Run, now: number): string | null {
  const end = typeof run.finishedAt === "string" ? Date.parse(run.finishedAt) : NaN;
  return clockSince(run.startedAt, Number.isFinite(end) ? end : now);
}

/** "4:05" since a time, or null without one. */
export function clockSince(from: unknown, now: number): string | null {
  const seconds = secondsBetween(from, now);
  return seconds === null ? null : clockDuration(seconds);
}

/** A log row's text: a tool entry that uses a named tool shows its phrase. */
export function logText(entry: ActivityEntry): string {
  return entry.kind === "tool" && entry.text.startsWith("Using ")
    ? toolPhrase(entry).text
    : entry.text;
}

export const LOG_MARKS: Record<string, string> = {
  status: "·",
  tool: "→",
  text: "“",
  attention: "!",
};

/** The "Done" receipt's facts: duration, steps and tokens, joined by " · ". */
export function receiptFacts(run: Run): string[] {
  const fields = runFields(run);
  const facts: string[] = [];
  const start = typeof run.startedAt === "string" ? Date.parse(run.startedAt) : NaN;
  const end = typeof run.finishedAt === "string" ? Date.parse(run.finishedAt) : NaN;
  if (Number.isFinite(start) && Number.isFinite(end)) {
    facts.push(formatDuration(Math.max(0, (end - start) / 1000)));
  }
  const calls = fields.usage?.toolCalls;
  const steps =
    typeof calls === "number" && Number.isFinite(calls)
      ? calls
      : fields.activity.filter((e) => e.kind === "tool").length;
  facts.push(countOf(steps, "step"));
  const tokens = (num(fields.usage?.inputTokens) ?? 0) + (num(fields.usage?.outputTokens) ?? 0);
  if (tokens > 0) facts.push(`${formatCount(tokens)} ${tokens === 1 ? "token" : "tokens"}`);
  return facts;
}

function num(v: unknown): number | null {
  return typeof v === "number" && Number.isFinite(v) ? v : null;
}

/** The newest run set off by a message, for callers that read runs without the store. */
export function newestRunFor(runs: readonly Run[], messageId: string): Run | null {
  let found: Run | null = null;
  for (const run of runs) {
    if (run.triggerMessageId !== messageId) continue;
    const at = String(run.createdAt ?? "");
    if (!found || at >= String(found.createdAt ?? "")) found = run;
  }
  return found;
}
