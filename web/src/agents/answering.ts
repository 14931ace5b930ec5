// The agent that answers in a room without being mentioned, as the composers' hints show it.
import type { Conversation, Member, Message, Run } from "../lib/live";
import type { AnsweringAgent } from "../composer/types";

export interface AnsweringLookups {
  member(id: string): Member | undefined;
  canUseAgent(agentId: string): boolean;
}

/**
 * The room's `answerAgentId` when that agent isn't hidden. Given a thread root, only when the
 * agent wrote the root or one of its runs was started by it.
 */
export function answeringAgent(
  conversation: Conversation,
  lookups: AnsweringLookups,
  thread?: { root: Message | null | undefined; runs: Iterable<Run> } | null,
): AnsweringAgent | null {
  const id = conversation.answerAgentId;
  if (typeof id !== "string" || !id) return null;
  const agent = lookups.member(id);
  if (!agent || agent.hidden) return null;
  if (thread) {
    const root = thread.root;
    if (!root) return null;
    if (root.authorMemberId !== id && !triggeredBy(thread.runs, id, root.id)) return null;
  }
  const answer: AnsweringAgent = { name: agent.displayName, handle: agent.handle ?? "" };
  if (!lookups.canUseAgent(id)) answer.note = "isn't shared with you";
  return answer;
}

function triggeredBy(runs: Iterable<Run>, agentId: string, rootId: string): boolean {
  for (const run of runs) {
    if (run.agentMemberId === agentId && run.triggerMessageId === rootId) return true;
  }
  return false;
}
