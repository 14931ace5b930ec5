// /draft, /tldr and /translate: an agent answers only the user, and the outcome panel waits
// for its run. The answer is the agent's own text: the panel shows it through the one
// hardened Markdown renderer.
import type { EphemeralKind } from "../../../lib/api/commands";
import type { Message } from "../../../lib/api/types";
import { joinTokens, takeMention, tokenize } from "../../index";
import type { CommandEnvironment, EnvMember, Outcome, RunnerDeps } from "../../types";
import { agentRefusal, command, errorOutcome, fail, isWord, ok } from "../shared";
import { agentName, withAgentChoice } from "./pickAgent";

/** Only an optional agent, as /draft and /tldr take. */
export function readOnlyAgent(name: string) {
  return (args: string, env: CommandEnvironment) => {
    const taken = takeMention(tokenize(args), env);
    if (!taken.ok) return fail<EnvMember | null>(taken.error);
    if (taken.rest.length > 0) {
      return fail<EnvMember | null>(`/${name} takes only an agent: /${name} or /${name} @scout`);
    }
    const agent = taken.member;
    if (agent && agent.kind !== "agent") {
      return fail<EnvMember | null>(
        `@${agent.handle} isn't an agent. /${name}, or /${name} @scout`,
      );
    }
    return ok(agent);
  };
}

export interface TranslateValue {
  language: string;
  agent: EnvMember | null;
}

const LANGUAGE = /^\p{L}[\p{L} ()'-]{0,39}$/u;

export function readTranslate(args: string, env: CommandEnvironment) {
  const taken = takeMention(tokenize(args), env);
  if (!taken.ok) return fail<TranslateValue>(taken.error);
  const agent = taken.member;
  if (agent && agent.kind !== "agent") {
    return fail<TranslateValue>(
      `@${agent.handle} isn't an agent. /translate french, or /translate french @scout`,
    );
  }
  const words = isWord(taken.rest[0], "into", "to", "in") ? taken.rest.slice(1) : taken.rest;
  const language = joinTokens(words);
  if (!language) return fail<TranslateValue>("Into which language? /translate french");
  if (!LANGUAGE.test(language)) {
    return fail<TranslateValue>("Name a language, like french, pt-br or Japanese.");
  }
  return ok<TranslateValue>({ language, agent });
}

const isPost = (m: Message) => m.kind === "message" && !m.deleted;

function latest(list: readonly Message[], keep: (m: Message) => boolean): Message | null {
  for (let i = list.length - 1; i >= 0; i--) {
    const m = list[i];
    if (m && isPost(m) && keep(m)) return m;
  }
  return null;
}

/** The message each command works on, or null when there is none yet. */
export function targetMessage(kind: EphemeralKind, deps: RunnerDeps): Message | null {
  const { context } = deps;
  const byOther = (m: Message) => m.authorMemberId !== deps.env.meId;
  const rootId = context.inThread ? context.threadRootId : null;
  const root = rootId ? (deps.findMessage(rootId) ?? null) : null;
  if (kind === "draft") {
    if (rootId) {
      return latest(deps.replies(rootId), byOther) ?? (root && byOther(root) ? root : null);
    }
    return latest(deps.messages(), byOther);
  }
  if (rootId) return root;
  return latest(deps.messages(), kind === "tldr" ? () => true : byOther);
}

const NOTHING: Record<EphemeralKind, string> = {
  draft: "There's nothing here to reply to yet.",
  tldr: "There's nothing here to sum up yet.",
  translate: "There's nothing here to translate yet.",
};

/** The waiting panel of each kind, named after the agent that answers. */
export function awaiting(
  kind: EphemeralKind,
  agent: string,
  runId: string,
  language: string | null,
  inThread: boolean,
): Outcome {
  if (kind === "draft") {
    return {
      kind: "await",
      runId,
      title: `${agent} is drafting your reply…`,
      mode: "insert",
      doneTitle: `${agent}'s draft`,
    };
  }
  if (kind === "tldr") {
    return {
      kind: "await",
      runId,
      title: `${agent} is summing it up…`,
      mode: "show",
      doneTitle: `${agent}'s summary`,
    };
  }
  const what = inThread ? "the thread" : "it";
  return {
    kind: "await",
    runId,
    title: `${agent} is translating ${what} into ${language ?? ""}…`,
    mode: "show",
    insertable: true,
    doneTitle: `${agent}'s translation (${language ?? ""})`,
  };
}

async function askPrivately(
  kind: EphemeralKind,
  named: EnvMember | null,
  language: string | null,
  deps: RunnerDeps,
): Promise<Outcome> {
  if (named) {
    const refusal = agentRefusal(named, deps);
    if (refusal) return errorOutcome(refusal);
  }
  const target = targetMessage(kind, deps);
  if (!target) return errorOutcome(NOTHING[kind]);
  const inThread = deps.context.inThread;
  return withAgentChoice(
    deps,
    named?.id ?? null,
    {
      title: "Which agent helps you with this?",
      note: "Only you see what it says. Pellmora remembers your pick (it's also your /catchup agent).",
      noneHere: "No agent is in this conversation. Bring one in first.",
      noneAtAll: "You have no agent to ask. Set one up, or ask someone to share theirs.",
    },
    async (agentId, remember) => {
      const answer = await deps.commands.ephemeral({
        kind,
        roomId: deps.context.roomId,
        messageId: target.id,
        thread: inThread,
        language,
        agentId,
        remember,
      });
      const name = agentName(deps, answer.agentId ?? agentId, named?.name ?? "The agent");
      return awaiting(kind, name, answer.runId, language, inThread);
    },
  );
}

export const DRAFT = command<EnvMember | null>({
  name: "draft",
  aliases: [],
  group: "agents",
  description: "An agent drafts your reply, into this box",
  args: [{ name: "@agent", optional: true }],
  examples: [],
  icon: "agent",
  agentRun: true,
  places: ["room", "dm", "group"],
  read: readOnlyAgent("draft"),
  run: (agent, deps) => askPrivately("draft", agent, null, deps),
});

export const TLDR = command<EnvMember | null>({
  name: "tldr",
  aliases: [],
  group: "agents",
  description: "Sum up a long message or file, just for you",
  args: [{ name: "@agent", optional: true }],
  examples: [],
  icon: "agent",
  agentRun: true,
  read: readOnlyAgent("tldr"),
  run: (agent, deps) => askPrivately("tldr", agent, null, deps),
});

export const TRANSLATE = command<TranslateValue>({
  name: "translate",
  aliases: [],
  group: "agents",
  description: "Translate a message or this thread, just for you",
  args: [
    { name: "language", optional: false },
    { name: "@agent", optional: true },
  ],
  examples: ["/translate french", "/translate japanese @scout"],
  icon: "agent",
  agentRun: true,
  read: readTranslate,
  run: ({ language, agent }, deps) => askPrivately("translate", agent, language, deps),
});
