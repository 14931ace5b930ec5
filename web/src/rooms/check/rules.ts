// Who a message in a private room or a direct message would reach without being there: people
// outside the room and agents not brought in, by the messages' one mention rule.
import { firstName, nameList } from "../../lib/dates";
import { mentionIndex, type Conversation, type Member } from "../../lib/live";

/** Only private rooms and direct messages are checked; other conversations pass at once. */
export function isChecked(c: Conversation): boolean {
  return c.kind === "dm" || (c.kind === "room" && !!c.private);
}

/** Whether an agent is already in the conversation, as a member or as one brought in. */
export function inConversation(c: Conversation, memberId: string): boolean {
  return !!c.memberIds?.includes(memberId) || !!c.agents?.some((a) => a.memberId === memberId);
}

export function isStandIn(agent: Member): boolean {
  return (agent.agent as { job?: unknown } | undefined)?.job === "stand_in";
}

export interface CheckContext {
  members: Iterable<Member>;
  meId: string | null | undefined;
  canUseAgent: (agentId: string) => boolean;
}

export interface CheckTargets {
  /** People outside the room who are mentioned, in the order the text names them. */
  people: Member[];
  /** Agents that could be brought in and are mentioned, in the same order. */
  agents: Member[];
}

function byMention(found: { member: Member; at: number }[]): Member[] {
  return found.sort((a, b) => a.at - b.at).map((f) => f.member);
}

export function checkTargets(c: Conversation, text: string, ctx: CheckContext): CheckTargets {
  const people: { member: Member; at: number }[] = [];
  const agents: { member: Member; at: number }[] = [];
  if (!isChecked(c) || !text.includes("@")) return { people: [], agents: [] };
  for (const m of ctx.members) {
    if (m.removedAt || m.id === ctx.meId) continue;
    if (m.kind === "human") {
      if (c.kind !== "room" || c.memberIds?.includes(m.id)) continue;
      const at = mentionIndex(text, m.handle);
      if (at >= 0) people.push({ member: m, at });
    } else if (m.kind === "agent") {
      if (m.hidden || isStandIn(m) || inConversation(c, m.id) || !ctx.canUseAgent(m.id)) continue;
      const at = mentionIndex(text, m.handle);
      if (at >= 0) agents.push({ member: m, at });
    }
  }
  return { people: byMention(people), agents: byMention(agents) };
}

/** First names joined with commas and a final "and". */
export function firstNames(members: readonly Member[]): string {
  return nameList(members.map((m) => firstName(m.displayName)));
}

/** The confirmation's title and explanation for people outside a private room. */
export function outsiderPrompt(people: readonly Member[], room: string) {
  const names = firstNames(people);
  const several = people.length > 1;
  return {
    title: `${names} ${several ? "aren't" : "isn't"} in #${room}. Add them?`,
    body:
      `#${room} is private: ${names} won't see this message or be notified unless added. ` +
      `Once added, ${several ? "they can all" : "they can"} read everything said here.`,
  };
}
