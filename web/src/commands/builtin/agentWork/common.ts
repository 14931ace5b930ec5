// What the agent work commands share: the named agent, the message a to-do comes from, and
// the endings of their toasts.
import type { Message } from "../../../lib/live";
import { takeMention, type TakenMention } from "../../index";
import type { CommandEnvironment, EnvMember, RunnerDeps, Token } from "../../types";

export { visibilityNote } from "../todos";

/** The thread root when the command runs in a thread. */
export const threadRoot = (deps: RunnerDeps): string | null =>
  deps.context.inThread ? deps.context.threadRootId : null;

/** The thread's root, else the conversation's latest message; null when there is none. */
export function sourceMessage(deps: RunnerDeps): Message | null {
  const root = threadRoot(deps);
  if (root) return deps.findMessage(root) ?? null;
  return [...deps.messages()].reverse().find((m) => m.kind === "message" && !m.deleted) ?? null;
}

export type AgentRead =
  { ok: true; agent: EnvMember; rest: Token[] } | { ok: false; error: string };

/**
 * The agent mentioned first in the tokens. `missing` answers no mention at all and
 * `notAgent` a person; a mention of nobody answers as every parser does.
 */
export function readAgent(
  tokens: readonly Token[],
  env: CommandEnvironment,
  missing: string,
  notAgent: (handle: string) => string,
): AgentRead {
  const taken: TakenMention = takeMention(tokens, env);
  if (!taken.ok) return taken;
  if (!taken.member) return { ok: false, error: missing };
  if (taken.member.kind !== "agent") return { ok: false, error: notAgent(taken.member.handle) };
  return { ok: true, agent: taken.member, rest: taken.rest };
}

/** A member's name as the toasts say it. */
export const nameOf = (deps: RunnerDeps, id: string | null | undefined, fallback: string) =>
  deps.member(id)?.displayName || fallback;
