// /mute, /unmute and /notify: what this conversation notifies the user about.
import type { Conversation } from "../../lib/api/types";
import type { RunnerDeps } from "../types";
import { command, DONE, fail, isRecord, nothingAfter, ok, toastWithUndo } from "./shared";

export type NotifyLevel = "all" | "mentions" | "off";

const LEVELS: Record<string, NotifyLevel> = {
  all: "all",
  everything: "all",
  mentions: "mentions",
  mention: "mentions",
  "@": "mentions",
  off: "off",
  nothing: "off",
  none: "off",
  mute: "off",
};

export function readNotify(args: string) {
  const level = LEVELS[args.trim().toLowerCase()];
  return level
    ? ok(level)
    : fail<NotifyLevel>("Pick one: /notify all, /notify mentions or /notify off");
}

async function setLevel(deps: RunnerDeps, level: NotifyLevel): Promise<void> {
  const id = deps.conversation.id;
  const answer = await deps.api.setNotify(id, { notify: level });
  const fields: Partial<Conversation> = isRecord(answer) ? (answer as Partial<Conversation>) : {};
  deps.upsertConversation({ notify: level, ...fields, id });
}

async function changeLevel(level: NotifyLevel, deps: RunnerDeps) {
  // A conversation that never chose a level hears about everything.
  const before: NotifyLevel = deps.conversation.notify ?? "all";
  await setLevel(deps, level);
  const text =
    level === "off"
      ? `Muted ${deps.title}.`
      : level === "mentions"
        ? `You'll hear about mentions in ${deps.title}.`
        : `You'll hear about every message in ${deps.title}.`;
  if (before === level) deps.toast(text);
  else toastWithUndo(deps, text, () => setLevel(deps, before));
  return DONE;
}

const mute = command<null>({
  name: "mute",
  aliases: [],
  group: "messages",
  description: "Stop notifications from this conversation",
  args: [],
  examples: [],
  icon: "bell-off",
  read: nothingAfter("mute"),
  run: (_, deps) => changeLevel("off", deps),
});

const unmute = command<null>({
  name: "unmute",
  aliases: [],
  group: "messages",
  description: "Notify you about mentions here again",
  args: [],
  examples: [],
  icon: "bell",
  read: nothingAfter("unmute"),
  run: (_, deps) => changeLevel("mentions", deps),
});

const notify = command<NotifyLevel>({
  name: "notify",
  aliases: [],
  group: "messages",
  description: "What this conversation notifies you about",
  args: [{ name: "all|mentions|off", optional: false }],
  examples: ["/notify all", "/notify mentions", "/notify off"],
  icon: "bell",
  read: readNotify,
  run: changeLevel,
});

export const NOTIFY_COMMANDS = { mute, unmute, notify };
