// The agent chat's own commands: a new conversation, going back to an earlier one, compacting
// the current one, and the model this private chat uses.
import { chatClient } from "../../../agents/chat/client";
import type { ChatConversation } from "../../../agents/chat/types";
import { todayAwareStamp } from "../../../lib/dates";
import { joinTokens, tokenize } from "../../index";
import type { CommandContext, Outcome, RunnerDeps } from "../../types";
import {
  command,
  DONE,
  errorOutcome,
  fail,
  first,
  nothingAfter,
  ok,
  toastWithUndo,
} from "../shared";

const chatOf = (deps: RunnerDeps) => chatClient(deps.api);

async function startNew(deps: RunnerDeps): Promise<Outcome> {
  await chatOf(deps).reset(deps.conversation.id);
  const agent = deps.context.chatAgentName ?? "the agent";
  deps.toast(
    `Started a new conversation with ${agent}. Earlier ones are under Past conversations.`,
  );
  return DONE;
}

const NEW = command<null>({
  name: "new",
  aliases: [],
  group: "agents",
  description: "Start a new conversation with this agent",
  args: [],
  examples: [],
  icon: "square-pen",
  places: ["agent"],
  read: nothingAfter("new"),
  run: (_, deps) => startNew(deps),
});

const CLEAR = command<null>({
  name: "clear",
  aliases: [],
  group: "agents",
  description: "Start this conversation over (same as /new)",
  args: [],
  examples: [],
  icon: "eraser",
  places: ["agent"],
  read: nothingAfter("clear"),
  run: (_, deps) => startNew(deps),
});

/** An earlier conversation as the server may describe it; the last message's time when told. */
type Earlier = ChatConversation & { lastMessageAt?: string | null };

const MOST_CHOICES = 8;

async function goBack(deps: RunnerDeps, conversation: Earlier): Promise<Outcome> {
  await chatOf(deps).continueConversation(deps.conversation.id, conversation.id);
  deps.toast(`Back in “${first(conversation.title || "Untitled", 60)}”.`);
  return DONE;
}

/** Which of the earlier conversations the words pick: all of them without words. */
export function matchingConversations(earlier: readonly Earlier[], words: string): Earlier[] {
  const needle = words.toLowerCase();
  return needle ? earlier.filter((c) => (c.title ?? "").toLowerCase().includes(needle)) : [];
}

const RESUME = command<string>({
  name: "resume",
  aliases: [],
  group: "agents",
  description: "Go back to an earlier conversation with this agent",
  args: [{ name: "words", optional: true }],
  examples: [],
  icon: "rotate-ccw",
  places: ["agent"],
  read: (args) => ok(joinTokens(tokenize(args))),
  run: async (words, deps) => {
    const all = await chatOf(deps).conversations(deps.conversation.id);
    const earlier = (all as Earlier[]).filter((c) => !c.current);
    if (earlier.length === 0) return errorOutcome("There's no earlier conversation to go back to.");
    const matches = matchingConversations(earlier, words);
    const [only] = matches;
    if (only && matches.length === 1) return goBack(deps, only);
    if (matches.length === 0 && deps.openPastConversations) {
      deps.openPastConversations();
      return DONE;
    }
    const now = deps.env.now;
    const offered = (matches.length > 0 ? matches : earlier).slice(0, MOST_CHOICES);
    return {
      kind: "pick",
      title: "Go back to which conversation?",
      options: offered.map((c) => ({
        id: c.id,
        label: c.title || "Untitled",
        detail: todayAwareStamp(c.lastMessageAt ?? c.startedAt, now),
      })),
      choose: (id) => {
        const picked = offered.find((c) => c.id === id);
        return picked ? goBack(deps, picked) : DONE;
      },
    };
  },
});

/** Compacting runs on the agent's own session, which Codex and ACP agents don't offer here. */
export function compactAvailable(context: CommandContext): true | string {
  const runtime = context.chatRuntime;
  const who = runtime === "codex" ? "Codex" : runtime === "acp" ? "ACP" : null;
  return who
    ? `${who} agents can't compact from Pellmora yet. Start a new conversation with /new instead.`
    : true;
}

const COMPACT = command<null>({
  name: "compact",
  aliases: [],
  group: "agents",
  description: "Shorten this conversation's history so it can keep going",
  args: [],
  examples: [],
  icon: "minimize-2",
  places: ["agent"],
  available: compactAvailable,
  read: nothingAfter("compact"),
  run: async (_, deps) => {
    await deps.api.compact(deps.conversation.id);
    const agent = deps.context.chatAgentName ?? "The agent";
    deps.toast(`${agent} is compacting this conversation. It says when it's done.`);
    return DONE;
  },
});

/** null shows the model; a name sets it; `{ model: null }` goes back to the agent's own. */
export type ModelValue = null | { model: string | null };

const MODEL_NAME = /^[A-Za-z0-9][A-Za-z0-9._:[\]-]{0,63}$/;

export function readModel(args: string) {
  const text = args.trim();
  if (!text) return ok<ModelValue>(null);
  if (!MODEL_NAME.test(text)) {
    return fail<ModelValue>(
      "That isn't a model name. Try /model sonnet, /model opus or /model default.",
    );
  }
  return ok<ModelValue>({ model: text.toLowerCase() === "default" ? null : text });
}

export interface ChatModel {
  model: string | null;
  agentModel: string | null;
}

/** What /model says about the chat's model; an agent without a model of its own says less. */
export function modelShown({ model, agentModel }: ChatModel, agent: string): string {
  if (model) {
    return agentModel
      ? `This chat uses ${model} (${agent}'s own: ${agentModel}).`
      : `This chat uses ${model}.`;
  }
  return agentModel
    ? `This chat uses ${agent}'s own model: ${agentModel}.`
    : `This chat uses ${agent}'s own model.`;
}

export const modelSet = (model: string | null, agent: string): string =>
  model ? `This chat now uses ${model}.` : `This chat is back on ${agent}'s own model.`;

const MODEL = command<ModelValue>({
  name: "model",
  aliases: [],
  group: "agents",
  description: "Which model this private chat uses",
  args: [{ name: "name|default", optional: true }],
  examples: ["/model", "/model opus", "/model default"],
  icon: "cpu",
  places: ["agent"],
  available: (context) =>
    context.managesChatAgent ||
    `Only people who manage ${context.chatAgentName ?? "this agent"} can change its model.`,
  read: readModel,
  run: async (value, deps) => {
    const chatId = deps.conversation.id;
    const agent = deps.context.chatAgentName ?? "the agent";
    const before = await deps.api.chatModel<ChatModel>(chatId);
    if (value === null) {
      deps.toast(modelShown(before, agent));
      return DONE;
    }
    await deps.api.setChatModel(chatId, value.model);
    const previous = before.model ?? null;
    toastWithUndo(deps, modelSet(value.model, agent), () =>
      deps.api.setChatModel(chatId, previous),
    );
    return DONE;
  },
});

export const CHAT_COMMANDS = {
  new: NEW,
  resume: RESUME,
  compact: COMPACT,
  clear: CLEAR,
  model: MODEL,
};
