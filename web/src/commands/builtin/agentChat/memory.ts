// /remember and /grant: a fact for an agent's memory, and a standing permission until a date.
// Both are for the agent's managers; Undo takes it back.
import { toolsClient } from "../../../agents/clients/tools";
import { endOfDay } from "../../../lib/dates";
import { joinTokens, momentPhrase, parseMoment, takeMention, tokenize } from "../../index";
import type { CommandEnvironment, EnvMember, RunnerDeps } from "../../types";
import { charCount, command, DONE, errorOutcome, fail, isWord, ok, toastWithUndo } from "../shared";

const REMEMBER_EXAMPLE = "/remember @scout Staging deploys happen on Tuesdays";
const GRANT_EXAMPLE = "/grant @ops You may restart staging until Fri";

/** The agent an argument list starts with; the usage line when nobody is named. */
function namedAgent(args: string, env: CommandEnvironment, example: string) {
  const taken = takeMention(tokenize(args), env);
  if (!taken.ok) return taken;
  const agent = taken.member;
  if (!agent) return { ok: false as const, error: `Which agent? ${example}` };
  if (agent.kind !== "agent") {
    return { ok: false as const, error: `@${agent.handle} isn't an agent. ${example}` };
  }
  return { ok: true as const, agent, rest: taken.rest };
}

/** Why the user can't change what the agent knows or may do, or null. */
function managerRefusal(agent: EnvMember, deps: RunnerDeps): string | null {
  if (!deps.member(agent.id)) return `${agent.name} isn't in this workspace.`;
  if (!deps.canManageAgent(agent.id)) return `Only people who manage ${agent.name} can do that.`;
  const direct = deps.context.place === "dm" || deps.context.place === "group";
  if (direct && !(deps.conversation.memberIds ?? []).includes(agent.id)) {
    return `${agent.name} isn't in this conversation. Bring it in first, so it can read it.`;
  }
  return null;
}

export interface RememberValue {
  agent: EnvMember;
  fact: string;
}

export function readRemember(args: string, env: CommandEnvironment) {
  const named = namedAgent(args, env, REMEMBER_EXAMPLE);
  if (!named.ok) return fail<RememberValue>(named.error);
  const fact = joinTokens(named.rest);
  if (!fact) return fail<RememberValue>(`What should it remember? ${REMEMBER_EXAMPLE}`);
  if (charCount(fact) > 2000) return fail<RememberValue>("Keep it under 2,000 characters.");
  return ok<RememberValue>({ agent: named.agent, fact });
}

const REMEMBER = command<RememberValue>({
  name: "remember",
  aliases: [],
  group: "agents",
  description: "Add a fact to an agent's memory",
  args: [
    { name: "@agent", optional: false },
    { name: "fact", optional: false },
  ],
  examples: [REMEMBER_EXAMPLE],
  icon: "brain",
  read: readRemember,
  run: async ({ agent, fact }, deps) => {
    const refusal = managerRefusal(agent, deps);
    if (refusal) return errorOutcome(refusal);
    const memory = await deps.api.remember<{ id: string }>(agent.id, {
      content: fact,
      roomId: deps.context.roomId,
    });
    toastWithUndo(deps, `${agent.name} will remember that.`, () =>
      deps.api.forget(agent.id, memory.id),
    );
    return DONE;
  },
});

export interface GrantValue {
  agent: EnvMember;
  text: string;
  /** null: until taken back. */
  until: { at: Date; hasTime: boolean } | null;
}

export function readGrant(args: string, env: CommandEnvironment) {
  const named = namedAgent(args, env, GRANT_EXAMPLE);
  if (!named.ok) return fail<GrantValue>(named.error);
  let words = named.rest;
  let until: GrantValue["until"] = null;
  // The last "until": the permission itself may say "until" too.
  const at = words.findLastIndex((t) => isWord(t, "until"));
  if (at >= 0) {
    const rest = joinTokens(words.slice(at + 1));
    const time = parseMoment(rest, { now: env.now, dayFirst: env.dayFirst });
    if (!time) {
      return fail<GrantValue>(
        `I couldn't read “${rest}” as a time. Try until Fri or until Oct 31.`,
      );
    }
    // A day alone lasts to its very end, its last minute included.
    until = { at: time.hasTime ? time.at : endOfDay(time.at), hasTime: time.hasTime };
    words = words.slice(0, at);
  }
  const text = joinTokens(words);
  if (!text) return fail<GrantValue>(`What may it do? ${GRANT_EXAMPLE}`);
  if (charCount(text) > 500) return fail<GrantValue>("Keep it under 500 characters.");
  if (until && until.at.getTime() <= env.now.getTime()) {
    return fail<GrantValue>("That's already passed.");
  }
  return ok<GrantValue>({ agent: named.agent, text, until });
}

const GRANT = command<GrantValue>({
  name: "grant",
  aliases: [],
  group: "agents",
  description: "Give an agent a standing permission, until a date",
  args: [
    { name: "@agent", optional: false },
    { name: "permission", optional: false },
    { name: "until", optional: true },
  ],
  examples: [GRANT_EXAMPLE],
  icon: "key-round",
  read: readGrant,
  run: async ({ agent, text, until }, deps) => {
    const refusal = managerRefusal(agent, deps);
    if (refusal) return errorOutcome(refusal);
    const tools = toolsClient(deps.api);
    const grant = await tools.addGrant(agent.id, {
      text,
      expiresAt: until ? until.at.toISOString() : null,
    });
    const where = `It's in ${agent.name}'s Memory › Permissions.`;
    // The day alone, even when a time was typed: the toast names the day it runs to.
    const head = until
      ? `Granted until ${momentPhrase(until.at, deps.env.now, true)}.`
      : "Granted.";
    toastWithUndo(deps, `${head} ${where}`, () => tools.removeGrant(agent.id, grant.id));
    return DONE;
  },
});

export const MEMORY_COMMANDS = { remember: REMEMBER, grant: GRANT };
