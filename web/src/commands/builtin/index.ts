// The built-in commands for the user's own state and the conversation, in catalogue order.
import type { CommandRecord } from "../types";
import { COMPOSING_COMMANDS } from "./composing";
import { EXPORT_COMMAND } from "./export";
import { NOTIFY_COMMANDS } from "./notify";
import { AWAY_COMMAND, DND_COMMAND, STATUS_COMMAND } from "./presence";
import { ROOM_COMMANDS } from "./room";
import { SCHEDULE_COMMAND } from "./schedule";
import { command, ok } from "./shared";
import { TODO_COMMANDS } from "./todos";

const help = command<string>({
  name: "help",
  aliases: ["commands"],
  group: "workspace",
  description: "Every command you can use here",
  args: [{ name: "command", optional: true }],
  examples: [],
  icon: "info",
  read: (args) => ok(args.trim()),
  run: (query) => ({ kind: "help", query }),
});

const { todo, remind } = TODO_COMMANDS;
const { mute, unmute, notify } = NOTIFY_COMMANDS;
const { attach, clip, search, poll } = COMPOSING_COMMANDS;
const { topic, rename, invite, leave, pin } = ROOM_COMMANDS;

export const BUILTINS: CommandRecord[] = [
  todo,
  remind,
  STATUS_COMMAND,
  AWAY_COMMAND,
  mute,
  unmute,
  notify,
  attach,
  clip,
  search,
  poll,
  SCHEDULE_COMMAND,
  topic,
  rename,
  invite,
  leave,
  pin,
  EXPORT_COMMAND,
  DND_COMMAND,
  help,
];
