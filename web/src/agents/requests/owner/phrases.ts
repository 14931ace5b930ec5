// The texts of owner asks: access summaries, heads, settled lines and notifications.
import { nameList, shortStamp } from "../../../lib/dates";
import { firstName, type NotificationItem } from "../../../lib/live";
import type { OwnerAccess, OwnerAsk } from "./types";

/** A member's display name, or undefined when unknown. */
export type NameOf = (id: string | null | undefined) => string | undefined;

const BASH_RULE = /^Bash\(([\s\S]*?)(?::\*)?\)$/;

/** "Bash(npm test)" and "Bash(npm test:*)" read as the command alone; other rules as they are. */
export function commandLabel(rule: string): string {
  const m = BASH_RULE.exec(rule);
  return m && m[1]!.trim() ? m[1]! : rule;
}

export function hasAccess(access: OwnerAccess | null | undefined): access is OwnerAccess {
  return (
    !!access && (access.folders.length > 0 || access.commands.length > 0 || access.web.length > 0)
  );
}

/** "edit access to src, npm test and example.com". */
export function accessSummary(access: OwnerAccess | null | undefined): string {
  if (!access) return "";
  return nameList([
    ...access.folders.map((f) => `${f.edit ? "edit" : "read"} access to ${f.path}`),
    ...access.commands.map(commandLabel),
    ...access.web,
  ]);
}

/** The ask's access with every list present, whatever the server left out. */
export function accessOf(value: Partial<OwnerAccess> | null | undefined): OwnerAccess {
  return {
    folders: Array.isArray(value?.folders) ? value.folders : [],
    commands: Array.isArray(value?.commands) ? value.commands : [],
    web: Array.isArray(value?.web) ? value.web : [],
  };
}

const NOTIFICATION_CUT = 160;

function firstChars(text: string, n: number): string {
  return Array.from(text).slice(0, n).join("");
}

export function isDecidable(ask: OwnerAsk): boolean {
  return ask.status === "open" && ask.canDecide === true;
}

/** The needs-you notification of an ask the viewer now has to decide. */
export function askNotification(ask: OwnerAsk, nameOf: NameOf): NotificationItem {
  const requester = nameOf(ask.requesterId) ?? "Someone";
  const agent = nameOf(ask.agentId) ?? "An agent";
  const about = ask.question?.trim() || accessSummary(accessOf(ask.access));
  return {
    kind: "needsYou",
    title:
      ask.kind === "owner"
        ? `${requester} asks ${agent} for access`
        : `${agent}, for ${requester}, asks you`,
    body: `${firstChars(about, NOTIFICATION_CUT)} · Answer in Pellmora › Activity.`,
    target: { kind: "approvals" },
  };
}

/** The asks that became open and decidable between two lists. */
export function newlyDecidable(
  before: readonly OwnerAsk[],
  after: readonly OwnerAsk[],
): OwnerAsk[] {
  const known = new Set(before.filter(isDecidable).map((a) => a.id));
  return after.filter((a) => isDecidable(a) && !known.has(a.id));
}

/** The decision card's head. */
export function cardHead(ask: OwnerAsk, requester: string, agent: string): string {
  if (ask.kind !== "owner") return `${agent}, for ${requester}, asks you`;
  return hasAccess(accessOf(ask.access))
    ? `${requester} asks ${agent}, your agent, for access`
    : `${requester} asks ${agent}, your agent, a question for you`;
}

/** What a settled (or still waiting) ask reads as. */
export function settledLine(ask: OwnerAsk, nameOf: NameOf, now: Date = new Date()): string {
  const decider = firstName(nameOf(ask.decidedBy));
  const when = ask.decidedAt ? ` · ${shortStamp(ask.decidedAt, now)}` : "";
  switch (ask.status) {
    case "allowed": {
      const granted = accessOf(ask.granted);
      const summary = accessSummary(hasAccess(granted) ? granted : accessOf(ask.access));
      return `${decider} allowed ${summary}${when}`;
    }
    case "answered":
      return `${decider} answered${when}`;
    case "declined":
      return `${decider} declined${ask.reason ? `: ${ask.reason}` : ""}${when}`;
    case "cancelled":
      return `Cancelled${when}`;
    default:
      return "Waiting";
  }
}

/** The fields an "owner_ask" system event carries. */
export interface OwnerAskEvent {
  id: string;
  kind: string;
  agentId: string;
  requesterId: string;
  targetId: string;
  status: string;
  summary: string;
  outcome: string;
}

const str = (v: unknown) => (typeof v === "string" ? v : "");

export function ownerAskEvent(system: Record<string, unknown> | null | undefined): OwnerAskEvent {
  const s = system ?? {};
  return {
    id: str(s.id),
    kind: str(s.kind),
    agentId: str(s.agentId),
    requesterId: str(s.requesterId),
    targetId: str(s.targetId),
    status: str(s.status),
    summary: str(s.summary),
    outcome: str(s.outcome),
  };
}

export const SETTLED_STATUSES = new Set(["allowed", "answered", "declined", "cancelled"]);

/** The line's text while the ask waits. */
export function waitingLine(event: OwnerAskEvent, target: string): string {
  const head = event.kind === "owner" ? `Waiting for ${target}` : `Waiting for ${target}'s answer`;
  return event.summary ? `${head} · ${event.summary}` : head;
}
