// /handoff and /plan: a to-do made from here and handed to an agent, which reports back in
// the thread (or the private chat) and waits for review.
import { plainExcerpt } from "../../../lib/markdown";
import { joinTokens, tokenize } from "../../index";
import type { CommandEnvironment, EnvMember } from "../../types";
import { agentRefusal, charCount, command, DONE, errorOutcome, fail, first, ok } from "../shared";
import { readAgent, sourceMessage, threadRoot, visibilityNote } from "./common";

interface HandOffValue {
  agent: EnvMember;
  note: string;
}

export function readHandOff(args: string, env: CommandEnvironment) {
  const read = readAgent(
    tokenize(args),
    env,
    "To which agent? /handoff @scout and a note for it",
    (handle) => `@${handle} isn't an agent. To give it to a person, use /todo text @${handle}.`,
  );
  if (!read.ok) return fail<HandOffValue>(read.error);
  const note = joinTokens(read.rest);
  if (charCount(note) > 4000) return fail<HandOffValue>("Keep the note under 4,000 characters.");
  return ok<HandOffValue>({ agent: read.agent, note });
}

const handoff = command<HandOffValue>({
  name: "handoff",
  aliases: ["hand-off"],
  group: "agents",
  description: "Hand this thread to an agent as a to-do",
  args: [
    { name: "@agent", optional: false },
    { name: "note", optional: true },
  ],
  examples: ["/handoff @builder fix the failing health check", "/handoff @scout"],
  icon: "arrow-right-left",
  agentRun: true,
  places: ["room", "dm", "group"],
  read: readHandOff,
  run: async ({ agent, note }, deps) => {
    const todos = deps.todos;
    if (!todos) return errorOutcome("Handing off needs to-dos, which aren't available here.");
    const refusal = agentRefusal(agent, deps);
    if (refusal) return errorOutcome(refusal);
    const source = sourceMessage(deps);
    const excerpt = source ? first(plainExcerpt(source.body), 120).trim() : "";
    const title =
      first(note, 200) ||
      excerpt ||
      `Pick up ${deps.context.inThread ? "this thread" : deps.title}`;
    const created = await todos.create({ title, sourceMessageId: source?.id ?? null });
    const report = source ? "thread" : "chat";
    await todos.handOff(created.id, {
      agentId: agent.id,
      ...(note ? { instructions: note } : {}),
      report,
      finish: "review",
    });
    const where = report === "thread" ? "in the thread" : "in your private chat";
    deps.toast(
      `Handed to ${agent.name} as a to-do. It reports back ${where}.${visibilityNote(created)}`,
      { action: { label: "Open", run: () => deps.openTodo(created.id) } },
    );
    return DONE;
  },
});

export const PLAN_FIRST =
  "Plan first: look into it, then propose the steps as sub-tasks with todo_propose_subtasks and stop. Don't change anything until the plan is approved.";

const PLAN_EXAMPLE = "/plan @builder add rate limits to the API";

interface PlanValue {
  agent: EnvMember;
  task: string;
}

export function readPlan(args: string, env: CommandEnvironment) {
  const read = readAgent(
    tokenize(args),
    env,
    `Which agent? ${PLAN_EXAMPLE}`,
    (handle) => `@${handle} isn't an agent. ${PLAN_EXAMPLE}`,
  );
  if (!read.ok) return fail<PlanValue>(read.error);
  const task = joinTokens(read.rest);
  if (!task) return fail<PlanValue>(`What should it plan? ${PLAN_EXAMPLE}`);
  if (charCount(task) > 4000) return fail<PlanValue>("Keep it under 4,000 characters.");
  return ok<PlanValue>({ agent: read.agent, task });
}

const plan = command<PlanValue>({
  name: "plan",
  aliases: [],
  group: "agents",
  description: "An agent proposes a plan for you to approve before it starts",
  args: [
    { name: "@agent", optional: false },
    { name: "task", optional: false },
  ],
  examples: ["/plan @builder add rate limits to the public API"],
  icon: "agent",
  agentRun: true,
  read: readPlan,
  run: async ({ agent, task }, deps) => {
    const todos = deps.todos;
    if (!todos) return errorOutcome("Plans need to-dos, which aren't available here.");
    const refusal = agentRefusal(agent, deps);
    if (refusal) return errorOutcome(refusal);
    const rootId = threadRoot(deps);
    const title = first(task, 200);
    const created = await todos.create({
      title,
      ...(title !== task ? { notes: task } : {}),
      sourceMessageId: rootId,
    });
    await todos.handOff(created.id, {
      agentId: agent.id,
      instructions: PLAN_FIRST,
      report: rootId ? "thread" : "chat",
      finish: "review",
    });
    deps.toast(
      `${agent.name} is drafting a plan. You approve it in To-dos before anything starts.${visibilityNote(created)}`,
      { action: { label: "Open", run: () => deps.openTodo(created.id) } },
    );
    return DONE;
  },
});

export const HAND_OFF_COMMANDS = { handoff, plan };
