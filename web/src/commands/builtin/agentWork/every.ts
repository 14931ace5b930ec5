// /every: an agent's recurring job, kept as a to-do that repeats and starts its agent when
// it comes round; also listing and stopping those jobs.
import type { Todo } from "../../../lib/api/types";
import { timeOfDay } from "../../../lib/dates";
import { agentOfTodo, type Recurrence } from "../../../work/todos/client";
import { joinTokens, mentionOf, momentPhrase, tokenize } from "../../index";
import type { CommandEnvironment, EnvMember, Outcome, PickOption, RunnerDeps } from "../../types";
import {
  agentRefusal,
  charCount,
  command,
  DONE,
  errorOutcome,
  fail,
  first,
  isWord,
  ok,
  toastWithUndo,
} from "../shared";
import { nameOf, visibilityNote } from "./common";
import { firstRun, readSchedule, recurrencePhrase } from "./schedule";

const EXAMPLE = "/every monday 9am @scout sum up last week's PRs";

export type EveryValue =
  | { kind: "list" }
  | { kind: "stop"; words: string }
  | {
      kind: "create";
      agent: EnvMember;
      task: string;
      recurrence: Recurrence;
      /** The first time it comes round. */
      at: Date;
    };

export function readEvery(args: string, env: CommandEnvironment) {
  const tokens = tokenize(args);
  const [lead] = tokens;
  if (!lead || (tokens.length === 1 && isWord(lead, "list"))) {
    return ok<EveryValue>({ kind: "list" });
  }
  if (isWord(lead, "stop", "cancel", "end")) {
    return ok<EveryValue>({ kind: "stop", words: joinTokens(tokens.slice(1)) });
  }
  const at = tokens.findIndex((t) => mentionOf(t, env) !== null);
  const mention = at >= 0 ? mentionOf(tokens[at]!, env) : null;
  if (!mention) return fail<EveryValue>(`Which agent? ${EXAMPLE}`);
  if (!mention.ok) return fail<EveryValue>(mention.error);
  const agent = mention.member;
  if (agent.kind !== "agent") {
    return fail<EveryValue>(`@${agent.handle} isn't an agent. /every runs an agent on a schedule.`);
  }
  const task = joinTokens(tokens.slice(at + 1));
  if (!task) return fail<EveryValue>(`What should it do each time? ${EXAMPLE}`);
  if (charCount(task) > 500) return fail<EveryValue>("Keep the task under 500 characters.");
  const written = joinTokens(tokens.slice(0, at));
  const schedule = readSchedule(written, env.now);
  if (!schedule) {
    return fail<EveryValue>(
      `I couldn't read “${written || "…"}” as a schedule. Try day, weekdays, monday 9am, mon, wed, fri at 8:30, or month.`,
    );
  }
  return ok<EveryValue>({
    kind: "create",
    agent,
    task,
    recurrence: schedule.recurrence,
    at: firstRun(schedule, env.now),
  });
}

/** The user's open to-dos that start an agent on a schedule. */
async function recurringJobs(deps: RunnerDeps): Promise<Todo[]> {
  const todos = await deps.todos!.list();
  return todos.filter(
    (t) => t.status === "open" && !!t.recurrence && t.autoStart === true && !!agentOfTodo(t),
  );
}

function jobOption(job: Todo, deps: RunnerDeps): PickOption {
  return {
    id: job.id,
    label: `${nameOf(deps, agentOfTodo(job), "An agent")}: ${job.title}`,
    detail: recurrencePhrase(job.recurrence as Recurrence),
    agent: true,
  };
}

async function listJobs(deps: RunnerDeps): Promise<Outcome> {
  const jobs = await recurringJobs(deps);
  if (jobs.length === 0) return errorOutcome(`No recurring jobs yet. ${EXAMPLE}`);
  return {
    kind: "pick",
    title: "Your recurring jobs",
    note: "Open one in To-dos, or stop it with /every stop and its name.",
    options: jobs.map((job) => jobOption(job, deps)),
    choose: (id) => {
      deps.openTodo(id);
      return DONE;
    },
  };
}

async function stopJob(job: Todo, deps: RunnerDeps): Promise<Outcome> {
  const todos = deps.todos!;
  const recurrence = job.recurrence as Recurrence;
  await todos.update(job.id, { recurrence: null, autoStart: false });
  toastWithUndo(deps, `Stopped “${first(job.title, 60)}”.`, () =>
    todos.update(job.id, { recurrence, autoStart: true }),
  );
  return DONE;
}

async function stopJobs(words: string, deps: RunnerDeps): Promise<Outcome> {
  const wanted = words.toLowerCase();
  const jobs = (await recurringJobs(deps)).filter(
    (job) => job.title.toLowerCase().includes(wanted) || job.id.startsWith(words),
  );
  const [only] = jobs;
  if (!only) return errorOutcome(`No recurring job matches “${words}”. /every list shows them.`);
  // "/every stop" alone names no job: it offers them rather than stopping the only one.
  if (jobs.length === 1 && words) return stopJob(only, deps);
  return {
    kind: "pick",
    title: "Stop which?",
    options: jobs.map((job) => jobOption(job, deps)),
    choose: (id) => {
      const job = jobs.find((j) => j.id === id);
      return job ? stopJob(job, deps) : DONE;
    },
  };
}

const every = command<EveryValue>({
  name: "every",
  aliases: [],
  group: "agents",
  description: "Have an agent do something on a schedule",
  args: [
    { name: "schedule", optional: false },
    { name: "@agent", optional: false },
    { name: "task", optional: false },
  ],
  examples: [
    "/every monday 9am @scout sum up last week's PRs",
    "/every weekdays at 8:30 @ops check staging",
    "/every list",
    "/every stop sum up",
  ],
  icon: "agent",
  agentRun: true,
  read: readEvery,
  run: async (value, deps) => {
    const todos = deps.todos;
    if (!todos) return errorOutcome("Recurring jobs need to-dos, which aren't available here.");
    if (value.kind === "list") return listJobs(deps);
    if (value.kind === "stop") return stopJobs(value.words, deps);
    const { agent, task, recurrence, at } = value;
    const refusal = agentRefusal(agent, deps);
    if (refusal) return errorOutcome(refusal);
    const title = first(task, 200);
    const created = await todos.create({
      title,
      ...(title !== task ? { notes: task } : {}),
      dueAt: at.toISOString(),
      allDay: false,
      recurrence,
      autoStart: true,
    });
    await todos.handOff(created.id, {
      agentId: agent.id,
      report: "chat",
      finish: "close",
      start: "due",
    });
    const starting = momentPhrase(at, deps.env.now, true);
    deps.toast(
      `${agent.name} will do it ${recurrencePhrase(recurrence)} at ${timeOfDay(at)}, starting ${starting}. It reports in your private chat.${visibilityNote(created)}`,
      { action: { label: "Open", run: () => deps.openTodo(created.id) } },
    );
    return DONE;
  },
});

export const EVERY_COMMAND = every;
