// Every built-in command, in catalogue order, and the clients only they use.
import type { Api } from "../../lib/api/client";
import { createStandinsClient } from "../../agents/standins/client";
import { createTodosClient } from "../../work/todos/client";
import type { CommandRecord, RunnerDeps } from "../types";
import { AGENT_CHAT_COMMANDS } from "./agentChat";
import { AGENT_WORK_COMMANDS } from "./agentWork";
import { FOLLOW_COMMANDS } from "./follows";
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
const agents: Partial<Record<string, CommandRecord>> = {
  ...AGENT_WORK_COMMANDS,
  ...AGENT_CHAT_COMMANDS,
};
const { catchup, handoff, stop, approve, decline, compact, clear, model, plan } = agents;
const { draft, tldr, translate, review, remember, grant, every } = agents;
const { github, linear, sentry, pagerduty, vercel, jira, stripe, bitbucket } = FOLLOW_COMMANDS;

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
  catchup,
  handoff,
  agents["status-of"],
  stop,
  approve,
  decline,
  agents.new,
  agents.resume,
  compact,
  clear,
  model,
  poll,
  SCHEDULE_COMMAND,
  topic,
  rename,
  invite,
  leave,
  pin,
  EXPORT_COMMAND,
  plan,
  draft,
  tldr,
  translate,
  review,
  remember,
  grant,
  every,
  DND_COMMAND,
  github,
  linear,
  sentry,
  pagerduty,
  vercel,
  jira,
  stripe,
  bitbucket,
  help,
].filter((record): record is CommandRecord => !!record);

/** The clients the built-ins reach besides the API: loaded with them, not before. */
export function clientsFor(api: Api): Pick<RunnerDeps, "todos" | "standins"> {
  return { todos: createTodosClient(api), standins: createStandinsClient(api) };
}

export interface Builtins {
  BUILTINS: readonly CommandRecord[];
  clientsFor: typeof clientsFor;
}
