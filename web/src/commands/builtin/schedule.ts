// /schedule: a message sent later. The message is cut from what was typed, so its Markdown and
// line breaks stay as written.
import { afterWords, beforeWords, dateAtEnd, dateAtStart, momentPhrase, tokenize } from "../index";
import { withDefaultHour } from "../index";
import type { CommandEnvironment, TypedText } from "../types";
import { command, DONE, errorText, fail, isFuture, isRecord, ok } from "./shared";

interface ScheduleValue {
  at: Date;
  body: string;
}

/** The arguments as typed in Markdown: the command line without its "/name". */
function typedArgs(typed: TypedText, args: string): string {
  const m = /^\s*\/\S+/.exec(typed.markdown);
  return m ? typed.markdown.slice(m[0].length) : args;
}

export function readSchedule(args: string, env: CommandEnvironment, typed: TypedText) {
  const tokens = tokenize(args);
  const options = { now: env.now, dayFirst: env.dayFirst };
  const markdown = typedArgs(typed, args);
  let at: Date | null = null;
  let body = "";
  // At least one word is left for the message.
  const atStart = tokens.length > 1 ? dateAtStart(tokens.slice(0, -1), options) : null;
  if (atStart) {
    at = withDefaultHour(atStart.time);
    body = afterWords(markdown, atStart.used);
  } else {
    const atEnd = dateAtEnd(tokens, options, ["at", "on", "in", "for"]);
    if (atEnd) {
      at = withDefaultHour(atEnd.time);
      // The date's words and a dropped connector are the last words typed.
      const cut = tokens.length - atEnd.rest.length;
      body = atEnd.rest.length ? beforeWords(markdown, cut) : "";
    }
  }
  if (!at) {
    return fail<ScheduleValue>(
      "When? /schedule tomorrow 9am Standup in 5 minutes, or /schedule Fri 5pm Weekly notes are up",
    );
  }
  if (!body) {
    return fail<ScheduleValue>("What should it say? /schedule tomorrow 9am Standup in 5 minutes");
  }
  if (!isFuture(at, env)) return fail<ScheduleValue>("That time has passed. Pick a time ahead.");
  return ok<ScheduleValue>({ at, body });
}

const schedule = command<ScheduleValue>({
  name: "schedule",
  aliases: [],
  group: "messages",
  description: "Send a message later",
  args: [
    { name: "when", optional: false },
    { name: "message", optional: false },
  ],
  examples: [
    "/schedule tomorrow 9am Standup in 5 minutes",
    "/schedule Fri 5pm The weekly notes are up",
  ],
  icon: "calendar-clock",
  read: readSchedule,
  run: async ({ at, body }, deps) => {
    const answer = await deps.api.scheduleMessage({
      roomId: deps.context.roomId,
      parentId: deps.context.inThread ? deps.context.threadRootId : null,
      body,
      sendAt: at.toISOString(),
    });
    const id = isRecord(answer) && typeof answer.id === "string" ? answer.id : null;
    const text = `Scheduled for ${momentPhrase(at, deps.env.now)}.`;
    if (!id) {
      deps.toast(text);
      return DONE;
    }
    deps.toast(text, {
      action: {
        label: "Undo",
        run: async () => {
          try {
            await deps.api.cancelScheduled(id);
          } catch (error) {
            deps.toast(errorText(error), { tone: "danger" });
          }
        },
      },
    });
    return DONE;
  },
});

export const SCHEDULE_COMMAND = schedule;
