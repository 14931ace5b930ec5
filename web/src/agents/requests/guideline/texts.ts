// How a conversation's guideline for agents and its default answering agent read. Pure.
import { shortStamp } from "../../../lib/dates";
import { firstName, type Conversation, type Member } from "../../../lib/live";

export const GUIDELINE_MAX = 4000;
/** Longer than this, or more lines than CLIP_LINES, the card shows it clipped. */
export const CLIP_CHARS = 420;
export const CLIP_LINES = 8;

export const GUIDELINE_TITLE = "Guideline for agents";
export const GUIDELINE_EMPTY =
  "No guideline yet. Say how agents should work here: tone, what to check first, where things live.";
export const GUIDELINE_PLACEHOLDER = [
  "What every agent here should know, for example:",
  "- Answer in short bullet points; link the PR or doc you used.",
  "- Staging is the default; never touch production without asking.",
  "- Release notes live in docs/releases/.",
].join("\n");
export const GUIDELINE_SAVED = "Guideline saved. Agents here follow it from their next run.";
export const GUIDELINE_CLEARED = "Guideline cleared";

export interface Guideline {
  text: string;
  updatedBy?: string | null;
  updatedAt?: string | null;
}

/** The conversation's guideline when it has a text. */
export function guidelineOf(c: Conversation): Guideline | null {
  const g = c.guideline as Partial<Guideline> | null | undefined;
  return g && typeof g.text === "string" && g.text.trim() ? (g as Guideline) : null;
}

const grouped = new Intl.NumberFormat("en-US");

/** "1,234 / 4,000 · Markdown", over the limit when longer than 4,000. */
export function counter(text: string): { text: string; over: boolean } {
  return {
    text: `${grouped.format(text.length)} / ${grouped.format(GUIDELINE_MAX)} · Markdown`,
    over: text.length > GUIDELINE_MAX,
  };
}

export function isLong(text: string): boolean {
  return text.length > CLIP_CHARS || text.split("\n").length > CLIP_LINES;
}

/** "#design" for a room, else "this conversation". */
export function placeName(c: Pick<Conversation, "kind" | "name">): string {
  return c.kind === "room" && c.name ? `#${c.name}` : "this conversation";
}

type NameOf = (id: string | null | undefined) => Member | undefined;

/** "You" or the first name; "Someone" when unknown. */
function actor(id: string | null | undefined, meId: string | null | undefined, memberOf: NameOf) {
  if (id && id === meId) return "You";
  return firstName(memberOf(id)?.displayName);
}

/** "Updated by you · 9:05 AM". */
export function updatedLine(
  g: Guideline,
  meId: string | null | undefined,
  memberOf: NameOf,
  now: Date = new Date(),
): string {
  const who = g.updatedBy === meId && meId ? "you" : firstName(memberOf(g.updatedBy)?.displayName);
  const when = g.updatedAt ? shortStamp(g.updatedAt, now) : "";
  return when ? `Updated by ${who} · ${when}` : `Updated by ${who}`;
}

/** The line of a "guideline_updated" or "responder_changed" message. */
export function systemLine(
  system: Record<string, unknown>,
  meId: string | null | undefined,
  memberOf: NameOf,
): { text: string; view: boolean } {
  const who = actor(typeof system.actorId === "string" ? system.actorId : null, meId, memberOf);
  if (system.event === "responder_changed") {
    const agentId = typeof system.agentId === "string" && system.agentId ? system.agentId : null;
    if (!agentId)
      return { text: `${who} set agents here to answer only when mentioned`, view: false };
    const agent = memberOf(agentId);
    const named = agent && !agent.hidden && agent.handle ? `@${agent.handle}` : "an agent";
    return { text: `${who} set ${named} to answer here`, view: false };
  }
  const cleared =
    system.cleared === true || (typeof system.text === "string" && !system.text.trim());
  return cleared
    ? { text: `${who} cleared the guideline for agents`, view: false }
    : { text: `${who} updated the guideline for agents`, view: true };
}

// ---- How agents respond ----

export interface ResponderLookups {
  meId: string | null | undefined;
  member: NameOf;
  canUseAgent(agentId: string): boolean;
}

function inRoom(room: Conversation, agentId: string): boolean {
  return (
    (room.agents ?? []).some((a) => a.memberId === agentId) ||
    (room.memberIds ?? []).includes(agentId)
  );
}

/** Agents that may answer here: not hidden, no job, usable by the viewer, in a private room in it. */
export function responderCandidates(
  room: Conversation,
  agents: readonly Member[],
  lookups: Pick<ResponderLookups, "canUseAgent">,
): Member[] {
  return agents.filter(
    (a) =>
      a.kind === "agent" &&
      !a.hidden &&
      !a.agent?.job &&
      lookups.canUseAgent(a.id) &&
      (!room.private || inRoom(room, a.id)),
  );
}

/** "Scout · @scout", plus " · Mira's" when the viewer doesn't own it. */
export function agentLabel(agent: Member, lookups: Pick<ResponderLookups, "meId" | "member">) {
  let label = `${agent.displayName} · @${agent.handle ?? ""}`;
  const ownerId = agent.agent?.ownerMemberId;
  if (ownerId !== lookups.meId) {
    const owner = lookups.member(ownerId);
    if (owner) label += ` · ${firstName(owner.displayName)}'s`;
  }
  return label;
}

/** The select's options: the current default first when it isn't a candidate. */
export function responderOptions(
  room: Conversation,
  candidates: readonly Member[],
  lookups: Pick<ResponderLookups, "meId" | "member">,
): { value: string; label: string }[] {
  const options = candidates.map((a) => ({ value: a.id, label: agentLabel(a, lookups) }));
  const current = room.answerAgentId;
  if (typeof current === "string" && current && !candidates.some((a) => a.id === current)) {
    const agent = lookups.member(current);
    const label = agent && !agent.hidden ? agentLabel(agent, lookups) : "An agent";
    options.unshift({ value: current, label });
  }
  return options;
}

/** The note under the choices. */
export function responderNote(
  room: Conversation,
  candidates: readonly Member[],
  defaultMode: boolean,
  lookups: ResponderLookups,
): string {
  const current =
    typeof room.answerAgentId === "string" && room.answerAgentId ? room.answerAgentId : null;
  if (!current && candidates.length === 0) {
    return room.private
      ? "Add an agent to this room first: in a private room, only agents in it can answer."
      : "No agent is shared with you yet.";
  }
  if (current && !lookups.canUseAgent(current)) {
    const agent = lookups.member(current);
    const name = agent && !agent.hidden ? agent.displayName : "This agent";
    return `${name} isn't shared with you, so it won't answer your messages here. Mention another agent instead.`;
  }
  if (defaultMode)
    return "Its owner's sharing and approval settings still apply to everyone who posts.";
  return "Mention an agent with @ to put it to work here.";
}
