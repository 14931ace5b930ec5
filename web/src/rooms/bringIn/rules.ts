// Bringing an agent into a private room or a direct message: who can come, the brief, how much
// it may read, and the lines the dialog states about it.
import { countOf, firstName } from "../../lib/dates";
import type { Conversation, Gateway, Member, Message } from "../../lib/live";
import { mentionIndex } from "../../lib/live";
import { firstNames, inConversation, isStandIn } from "../check/rules";

export type Scope = "recent" | "all" | "none";

/** How many of the latest messages "recent" lets the agent read. */
export const RECENT_COUNT = 20;
const PREVIEW_COUNT = 4;

/** Agents the user can use, not stand-ins, not already in the conversation. */
export function bringInCandidates(
  c: Conversation,
  agents: readonly Member[],
  canUseAgent: (agentId: string) => boolean,
): Member[] {
  return agents.filter(
    (a) =>
      a.kind === "agent" &&
      !a.hidden &&
      !a.removedAt &&
      !isStandIn(a) &&
      !inConversation(c, a.id) &&
      canUseAgent(a.id),
  );
}

/** The agent the brief asks for (the first it mentions), else the first candidate. */
export function preselect(candidates: readonly Member[], brief: string | undefined): Member | null {
  let best: Member | null = null;
  let bestAt = Infinity;
  for (const a of candidates) {
    const at = mentionIndex(brief, a.handle);
    if (at >= 0 && at < bestAt) {
      best = a;
      bestAt = at;
    }
  }
  return best ?? candidates[0] ?? null;
}

const WORD = /[\p{L}\p{N}_-]/u;

/** The text without a leading "@" + the agent's handle (any case) and the spaces after it. */
export function trimBrief(text: string, handle: string | null | undefined): string {
  if (!handle || text[0] !== "@") return text;
  const end = 1 + handle.length;
  if (text.slice(1, end).toLowerCase() !== handle.toLowerCase()) return text;
  // "@novak" doesn't start with Nova's handle.
  const next = text.codePointAt(end);
  if (next !== undefined && WORD.test(String.fromCodePoint(next))) return text;
  let rest = end;
  while (rest < text.length && /\s/.test(text[rest]!)) rest++;
  return text.slice(rest);
}

/** Ordinary messages: what an agent could read of the conversation. */
export function ordinaryMessages(messages: readonly Message[] | undefined): Message[] {
  return (messages ?? []).filter((m) => m.kind === "message" && !m.deleted && !m.system);
}

/** The index from which the agent may read, of n ordinary messages. */
export function scopeCut(scope: Scope, n: number): number {
  if (scope === "all") return 0;
  if (scope === "none") return n;
  return Math.max(0, n - RECENT_COUNT);
}

export interface ScopePreview {
  /** Messages before the last four, and whether the agent reads them. */
  earlier: { count: number; readable: boolean; text: string } | null;
  rows: { message: Message; readable: boolean }[];
  after: string;
}

export function scopePreview(
  messages: readonly Message[],
  scope: Scope,
  agentName: string,
): ScopePreview {
  const n = messages.length;
  const cut = scopeCut(scope, n);
  const first = Math.max(0, n - PREVIEW_COUNT);
  const rows = messages.slice(first).map((message, i) => ({ message, readable: first + i >= cut }));
  return {
    earlier:
      first > 0
        ? { count: first, readable: cut === 0, text: `${countOf(first, "earlier message")}` }
        : null,
    rows,
    after: `Everything said after ${agentName} joins`,
  };
}

export function scopeOptions(n: number): { id: Scope; label: string }[] {
  return [
    { id: "recent", label: `Last ${RECENT_COUNT}` },
    { id: "all", label: `Everything · ${n}` },
    { id: "none", label: "Only new" },
  ];
}

/** "Nelka's MacBook Pro" → "MacBook Pro": the name after its last apostrophe-s. */
export function computerName(name: string): string {
  const at = Math.max(name.lastIndexOf("'s"), name.lastIndexOf("’s"));
  if (at < 0) return name;
  return name.slice(at + 2).trimStart() || name;
}

export interface FactsContext {
  meId: string | null | undefined;
  owner: Member | undefined;
  gateway: Gateway | undefined;
  online: boolean;
}

/** What the dialog states about where the agent runs and what it sees. */
export function agentFacts(agent: Member, ctx: FactsContext): string[] {
  const info = agent.agent as
    { ownerMemberId?: string | null; requireApproval?: boolean } | undefined;
  const own = !!ctx.meId && info?.ownerMemberId === ctx.meId;
  const owner = firstName(ctx.owner?.displayName);
  const facts = ["Can't see your other conversations"];
  let runs: string;
  if (!ctx.gateway) runs = "No computer";
  else if (own) runs = `Runs on your ${computerName(ctx.gateway.name)}`;
  else runs = `Runs on ${owner}'s computer`;
  if (!own && info?.requireApproval) runs += `, ${owner} approves`;
  facts.push(runs);
  if (ctx.gateway && !ctx.online) facts.push("Starts when its computer is back");
  return facts;
}

/** The header's second line. */
export function bringInWhere(c: Conversation, others: readonly Member[]): string {
  if (c.kind === "room") return `to #${c.name ?? ""}, a private room`;
  return others.length ? `to your conversation with ${firstNames(others)}` : "to your conversation";
}

/** The note under the brief: who sees the ask. */
export function briefNote(c: Conversation, others: readonly Member[]): string {
  const who =
    c.kind === "room"
      ? `everyone in #${c.name ?? ""}`
      : others.length
        ? others.map((m) => firstName(m.displayName)).join(" and ")
        : "everyone here";
  return `Posted as your message, so ${who} sees the ask. Optional.`;
}
