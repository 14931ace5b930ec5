// /catchup: an agent sums up what the user missed here, in the user's private chat with it.
import { catalogueKey, readCatalogue } from "../../workspaceCatalogue";
import { joinTokens, parseMoment, takeMention, tokenize } from "../../index";
import type { CommandEnvironment, EnvMember, RunnerDeps } from "../../types";
import { agentRefusal, command, DONE, errorOutcome, fail, isFuture, isWord, ok } from "../shared";
import { agentName, withAgentChoice } from "./pickAgent";

export interface CatchupValue {
  agent: EnvMember | null;
  since: Date | null;
}

export function readCatchup(args: string, env: CommandEnvironment) {
  const taken = takeMention(tokenize(args), env);
  if (!taken.ok) return fail<CatchupValue>(taken.error);
  const agent = taken.member;
  if (agent && agent.kind !== "agent") {
    return fail<CatchupValue>(
      `@${agent.handle} isn't an agent. Name the agent to catch you up, or leave it out.`,
    );
  }
  const words = isWord(taken.rest[0], "since") ? taken.rest.slice(1) : taken.rest;
  const rest = joinTokens(words);
  if (!rest) return ok<CatchupValue>({ agent, since: null });
  const time = parseMoment(rest, { now: env.now, dayFirst: env.dayFirst, direction: "past" });
  if (!time) {
    return fail<CatchupValue>(
      `I couldn't read “${rest}” as a time. Try /catchup since 9am, /catchup 2h or /catchup since Mon.`,
    );
  }
  if (isFuture(time.at, env)) return fail<CatchupValue>("That's in the future.");
  return ok<CatchupValue>({ agent, since: time.at });
}

/** A given moment wins; a thread is caught up whole; else from where the user last read. */
function sinceOf(value: CatchupValue, deps: RunnerDeps): string | null {
  if (value.since) return value.since.toISOString();
  return deps.context.inThread ? null : deps.lastReadAt;
}

/** The agent the server catches up with when nobody is named. */
const defaultAgentId = (deps: RunnerDeps) =>
  readCatalogue(catalogueKey(deps.commands)).catchup.defaultAgentId;

export const CATCHUP = command<CatchupValue>({
  name: "catchup",
  aliases: ["catch-up"],
  group: "agents",
  description: "An agent sums up what you missed here, privately",
  args: [
    { name: "@agent", optional: true },
    { name: "since", optional: true },
  ],
  examples: ["/catchup", "/catchup @scout", "/catchup since Mon", "/catchup 2h"],
  icon: "agent",
  agentRun: true,
  places: ["room", "dm", "group"],
  read: readCatchup,
  run: async (value, deps) => {
    const named = value.agent;
    if (named) {
      const refusal = agentRefusal(named, deps);
      if (refusal) return errorOutcome(refusal);
    }
    const { context } = deps;
    return withAgentChoice(
      deps,
      named?.id ?? null,
      {
        title: "Which agent catches you up?",
        note: "It answers in your private chat with it. Pellmora remembers your pick.",
        noneHere: "No agent is in this conversation to catch you up. Bring one in first.",
        noneAtAll: "You have no agent to catch you up. Set one up, or ask someone to share theirs.",
      },
      async (agentId, remember) => {
        const answer = await deps.commands.catchup({
          roomId: context.roomId,
          threadRootId: context.inThread ? context.threadRootId : null,
          since: sinceOf(value, deps),
          agentId,
          remember,
        });
        if (answer.caughtUp) {
          deps.toast(`Nothing new in ${answer.covers}. You're caught up.`);
          return DONE;
        }
        const name = agentName(
          deps,
          answer.agentId ?? agentId ?? defaultAgentId(deps),
          "Your agent",
        );
        deps.toast(`${name} is catching you up on ${answer.covers}, in your private chat.`, {
          action: { label: "Open chat", run: () => deps.openConversation(answer.chatId) },
        });
        return DONE;
      },
    );
  },
});
