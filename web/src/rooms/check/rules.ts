// Who a message in a private room or a direct message would reach without being there: people
// outside the room and agents not brought in. Handles are compared by index, never turned
// into patterns, so a handle like "a.b" or "(x" matches only itself.
import { firstName, nameList } from "../../lib/dates";
import type { Conversation, Member } from "../../lib/live";

const WORD = /[\p{L}\p{N}_]/u;

function codePointBefore(text: string, index: number): string {
  if (index <= 0) return "";
  const low = text.charCodeAt(index - 1);
  const start = low >= 0xdc00 && low <= 0xdfff && index >= 2 ? index - 2 : index - 1;
  return String.fromCodePoint(text.codePointAt(start)!);
}

function codePointAt(text: string, index: number): string {
  const code = text.codePointAt(index);
  return code === undefined ? "" : String.fromCodePoint(code);
}

/**
 * Where the text first mentions "@" + handle, ignoring case, or -1. A mention starts the text
 * or follows a character that is neither a word character nor "@" (mail@nelka is an address),
 * and is not followed by a word character or "-" (@nelka-dev is someone else).
 */
export function mentionIndex(text: string | null | undefined, handle: string | null | undefined) {
  if (!text || !handle) return -1;
  const want = handle.toLowerCase();
  for (let at = text.indexOf("@"); at >= 0; at = text.indexOf("@", at + 1)) {
    const end = at + 1 + handle.length;
    if (text.slice(at + 1, end).toLowerCase() !== want) continue;
    const before = codePointBefore(text, at);
    const after = codePointAt(text, end);
    if (before && (before === "@" || WORD.test(before))) continue;
    if (after && (after === "-" || WORD.test(after))) continue;
    return at;
  }
  return -1;
}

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
