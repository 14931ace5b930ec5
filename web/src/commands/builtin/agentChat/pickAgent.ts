// The server answers 409 when nobody was named and the user has no default agent yet: the
// user picks one, the command runs again with it remembered, and the cached catalogue (whose
// catch-up default just changed) is read again.
import { ApiError } from "../../../lib/api/errors";
import { reloadCatalogue } from "../../workspaceCatalogue";
import type { Outcome, PickOption, RunnerDeps } from "../../types";
import { errorOutcome } from "../shared";

/** Whether a failure asks who should answer. */
export const needsAgentChoice = (error: unknown): boolean =>
  error instanceof ApiError && error.status === 409;

/**
 * Agents the user may pick: usable, not hidden, without a job of their own (stand-ins, status
 * reporters…), and in a direct message only those in it.
 */
export function agentOptions(deps: RunnerDeps): PickOption[] {
  const direct = deps.context.place === "dm" || deps.context.place === "group";
  const here = new Set(deps.conversation.memberIds ?? []);
  return deps
    .allMembers()
    .filter(
      (m) =>
        m.kind === "agent" &&
        !m.hidden &&
        !m.removedAt &&
        !m.agent?.job &&
        deps.canUseAgent(m.id) &&
        (!direct || here.has(m.id)),
    )
    .sort((a, b) => a.displayName.localeCompare(b.displayName))
    .map((m) => ({
      id: m.id,
      label: m.displayName,
      ...(m.handle ? { detail: `@${m.handle}` } : {}),
      agent: true,
    }));
}

export interface AgentChoiceTexts {
  title: string;
  note: string;
  /** When no agent may be picked, in a direct message or elsewhere. */
  noneHere: string;
  noneAtAll: string;
}

/** The choice of agent; `again` runs the command once more with the pick remembered. */
export function chooseAgent(
  deps: RunnerDeps,
  texts: AgentChoiceTexts,
  again: (agentId: string) => Promise<Outcome>,
): Outcome {
  const options = agentOptions(deps);
  if (options.length === 0) {
    const direct = deps.context.place === "dm" || deps.context.place === "group";
    return errorOutcome(direct ? texts.noneHere : texts.noneAtAll);
  }
  return {
    kind: "pick",
    title: texts.title,
    note: texts.note,
    options,
    choose: async (agentId) => {
      const outcome = await again(agentId);
      void reloadCatalogue(deps.commands);
      return outcome;
    },
  };
}

/** Runs `ask`; a 409 with nobody named turns into the choice of agent. */
export async function withAgentChoice(
  deps: RunnerDeps,
  named: string | null,
  texts: AgentChoiceTexts,
  ask: (agentId: string | null, remember: boolean) => Promise<Outcome>,
): Promise<Outcome> {
  try {
    return await ask(named, false);
  } catch (error) {
    if (named !== null || !needsAgentChoice(error)) throw error;
    return chooseAgent(deps, texts, (agentId) => ask(agentId, true));
  }
}

/** The display name of an agent the server answered with, or of the one named. */
export function agentName(deps: RunnerDeps, id: string | null | undefined, fallback: string) {
  return deps.member(id)?.displayName || fallback;
}
