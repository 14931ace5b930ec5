// /todo and /remind: both make a to-do, one with a due date, the other with a reminder.
import type { Todo } from "../../lib/api/types";
import { plainExcerpt } from "../../lib/markdown";
import { dateAtEnd, dateAtStart, joinTokens, momentPhrase, takeMention, tokenize } from "../index";
import { withDefaultHour } from "../index";
import type { CommandEnvironment, EnvMember, ParsedTime, Token } from "../types";
import {
  agentRefusal,
  charCount,
  command,
  DONE,
  errorOutcome,
  fail,
  first,
  isFuture,
  isMe,
  isWord,
  ok,
} from "./shared";

interface TodoValue {
  title: string;
  assignee: EnvMember | null;
  due: ParsedTime | null;
}

/** Appended to a toast about a new to-do that more people than its owner see. */
export function visibilityNote(todo: Todo): string {
  return todo.visibility === "project" ? " Everyone in its project can see it." : "";
}

const dateOptions = (env: CommandEnvironment) => ({ now: env.now, dayFirst: env.dayFirst });

export function readTodo(args: string, env: CommandEnvironment) {
  const taken = takeMention(tokenize(args), env);
  if (!taken.ok) return fail<TodoValue>(taken.error);
  const second = takeMention(taken.rest, env);
  if (!second.ok) return fail<TodoValue>(second.error);
  if (second.member)
    return fail<TodoValue>("A to-do goes to one person or agent: mention just one.");
  const found = dateAtEnd(taken.rest, dateOptions(env), ["by", "due", "on", "at", "before", "for"]);
  const title = joinTokens(found ? found.rest : taken.rest);
  if (charCount(title) > 500) {
    return fail<TodoValue>("That's long for a to-do: keep it under 500 characters.");
  }
  const assignee = isMe(taken.member, env) ? null : taken.member;
  return ok<TodoValue>({ title, assignee, due: found ? found.time : null });
}

/** 23:00 of the day, for a to-do due on a day with no time. */
function endOfDay(day: Date): Date {
  const at = new Date(day);
  at.setHours(23, 0, 0, 0);
  return at;
}

const todo = command<TodoValue>({
  name: "todo",
  aliases: ["task"],
  group: "you",
  description: "Make a to-do, for you, a teammate or an agent",
  args: [
    { name: "text", optional: true },
    { name: "@who", optional: true },
    { name: "due", optional: true },
  ],
  examples: [
    "/todo Send the invoice Fri",
    "/todo Review the PR @nelka by tomorrow 5pm",
    "/todo (in a thread: from its first message)",
  ],
  icon: "list-todo",
  read: readTodo,
  run: async ({ title, assignee, due }, deps) => {
    const todos = deps.todos;
    if (!todos) return errorOutcome("To-dos aren't available here.");
    const { context, env } = deps;
    const rootId = context.inThread ? context.threadRootId : null;
    let text = title;
    if (!text && rootId) {
      const root = deps.findMessage(rootId);
      text = root ? first(plainExcerpt(root.body), 200).trim() : "";
    }
    if (!text) return errorOutcome("Write the to-do: /todo Send the invoice Fri");
    const agent = assignee?.kind === "agent" ? assignee : null;
    if (agent) {
      const refusal = agentRefusal(agent, deps);
      if (refusal) return errorOutcome(refusal);
    }
    const created = await todos.create({
      title: text,
      sourceMessageId: rootId,
      roomId: context.roomId,
      ...(due
        ? due.hasTime
          ? { dueAt: due.at.toISOString(), allDay: false }
          : { dueAt: endOfDay(due.at).toISOString(), allDay: true }
        : {}),
      ...(assignee && !agent ? { assigneeId: assignee.id } : {}),
    });
    if (agent) {
      await todos.handOff(created.id, {
        agentId: agent.id,
        report: context.inThread ? "thread" : "chat",
        finish: "review",
      });
    }
    const who = agent ? ` and handed to ${agent.name}` : assignee ? ` for ${assignee.name}` : "";
    const when = due ? `, due ${momentPhrase(due.at, env.now, !due.hasTime)}` : "";
    deps.toast(`Added “${first(text, 60)}”${who}${when}.${visibilityNote(created)}`, {
      action: { label: "Open", run: () => deps.openTodo(created.id) },
    });
    return DONE;
  },
});

interface RemindValue {
  who: EnvMember | null;
  at: Date;
  text: string;
}

const LEAD_WORDS = ["to", "that", "about", "-", "–"];

function reminderText(tokens: readonly Token[]): string {
  let start = 0;
  while (start < tokens.length && isWord(tokens[start], ...LEAD_WORDS)) start++;
  return joinTokens(tokens.slice(start));
}

export function readRemind(args: string, env: CommandEnvironment) {
  const tokens = tokenize(args);
  if (tokens.length === 0) {
    return fail<RemindValue>("Who and when? /remind me tomorrow 9am to send the invoice");
  }
  let who: EnvMember | null = null;
  if (!isWord(tokens[0], "me")) {
    const taken = takeMention(tokens.slice(0, 1), env);
    if (!taken.ok) return fail<RemindValue>(taken.error);
    if (!taken.member) {
      return fail<RemindValue>("Start with me or @someone: /remind me Fri to send the invoice");
    }
    who = isMe(taken.member, env) ? null : taken.member;
  }
  const rest = tokens.slice(1);
  const options = dateOptions(env);
  let time: ParsedTime | null = null;
  let text = "";
  const atStart = dateAtStart(rest, options);
  if (atStart) {
    time = atStart.time;
    text = reminderText(atStart.rest);
  }
  if (!text) {
    const atEnd = dateAtEnd(rest, options, ["at", "on", "by", "in"]);
    if (atEnd) {
      time = atEnd.time;
      text = reminderText(atEnd.rest);
    }
  }
  if (!time) {
    return fail<RemindValue>(
      "When? Try tomorrow 9am, Fri, in 2h or Oct 25: /remind me Fri to send the invoice",
    );
  }
  if (!text)
    return fail<RemindValue>("Remind about what? /remind me tomorrow 9am to send the invoice");
  const at = withDefaultHour(time);
  if (!isFuture(at, env)) return fail<RemindValue>("That time has passed. Pick a time ahead.");
  return ok<RemindValue>({ who, at, text });
}

const remind = command<RemindValue>({
  name: "remind",
  aliases: ["reminder"],
  group: "you",
  description: "Remind you or someone at a time",
  args: [
    { name: "me|@who", optional: false },
    { name: "when", optional: false },
    { name: "what", optional: false },
  ],
  examples: [
    "/remind me tomorrow 9am to call the bank",
    "/remind @joren Fri to send the slides",
    "/remind me to stretch in 2h",
  ],
  icon: "alarm-clock",
  read: readRemind,
  run: async ({ who, at, text }, deps) => {
    if (!deps.todos) return errorOutcome("Reminders need to-dos, which aren't available here.");
    if (who?.kind === "agent") {
      return errorOutcome(
        `Agents don't get reminders. To give ${who.name} work, use /todo … @${who.handle}.`,
      );
    }
    const created = await deps.todos.create({
      title: text,
      remindAt: at.toISOString(),
      ...(who ? { assigneeId: who.id } : {}),
    });
    const phrase = momentPhrase(at, deps.env.now);
    const quote = `“${first(text, 60)}”`;
    deps.toast(
      who
        ? `${who.name} gets a reminder ${phrase}: ${quote}.`
        : `I'll remind you ${phrase}: ${quote}.`,
      { action: { label: "Open", run: () => deps.openTodo(created.id) } },
    );
    return DONE;
  },
});

export const TODO_COMMANDS = { todo, remind };
