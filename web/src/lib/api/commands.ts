// The commands client: slash commands, polls and the other operations that run on the server
// for one account and workspace. It grows with each area that needs it; one object per
// server, token and workspace, like the main client.
import { request, seg, type Method } from "./request";
import type { Message } from "./types";
import type { Catalogue } from "../../commands/types";

/** What /export answers: a signed address to the Markdown file. */
export interface ExportLink {
  url: string;
  messages: number;
  filename: string;
}

/** A relay command's answer; a private one is shown only to the viewer. */
export interface RelayCommandAnswer {
  private?: boolean;
  text?: string;
}

/** What /catchup answers: the private chat it answers in and what it covers. */
export interface CatchupAnswer {
  chatId: string;
  /** "#general since 9:00", "this thread"… as the server words it. */
  covers: string;
  caughtUp?: boolean;
  /** The agent that catches up, when the server names it. */
  agentId?: string | null;
}

export interface CatchupBody {
  roomId: string;
  threadRootId: string | null;
  since: string | null;
  agentId: string | null;
  /** Makes the agent the viewer's default for /catchup and the private answers. */
  remember: boolean;
}

export type EphemeralKind = "draft" | "tldr" | "translate";

/** A private answer by an agent: its run finishes with the text only the viewer sees. */
export interface EphemeralBody {
  kind: EphemeralKind;
  roomId: string;
  messageId: string;
  thread: boolean;
  language: string | null;
  agentId: string | null;
  remember: boolean;
}

export interface EphemeralAnswer {
  runId: string;
  agentId: string;
}

export interface ReviewBody {
  roomId: string;
  parentId: string | null;
  agentId: string;
  /** A branch, a PR number or address; empty for the current changes. */
  target: string;
}

/** What a poll operation answers: the option ids the viewer chose. */
export interface PollChoices {
  mine: string[];
}

export interface NewPoll {
  /** The thread root when the poll is posted as a reply. */
  parentId: string | null;
  question: string;
  /** The answers' texts, in order. */
  options: string[];
  multiple: boolean;
  anonymous: boolean;
  allowAdding: boolean;
  /** ISO time, or null for a poll that stays open. */
  closesAt: string | null;
}

/** The viewer's choices from an answer; anything malformed reads as none. */
export function parseChoices(value: unknown): PollChoices {
  const mine =
    value && typeof value === "object" ? (value as Record<string, unknown>).mine : undefined;
  return {
    mine: Array.isArray(mine) ? mine.filter((id): id is string => typeof id === "string") : [],
  };
}

export type CommandAudience = "everyone" | "people" | "rooms";

/** A command the workspace's owners wrote: it runs one agent with their instructions. */
export interface WorkspaceCommand {
  id: string;
  name: string;
  description: string;
  /** The instructions the agent gets each time. */
  template: string;
  agentId: string;
  /** A sub-folder of the agent's working folder, or empty. */
  folder: string;
  requiresApproval: boolean;
  audience: CommandAudience;
  audienceMembers: string[];
  audienceRooms: string[];
  enabled: boolean;
  uses: number;
  lastUsedAt: string | null;
}

/** What a workspace command is saved with. */
export type CommandFields = Omit<WorkspaceCommand, "id" | "uses" | "lastUsedAt">;

export interface WorkspaceCommands {
  commands: WorkspaceCommand[];
  /** The agent /catchup uses for anyone who hasn't picked their own; null asks each person. */
  catchupAgentId: string | null;
}

export type CommandRunStatus =
  "approval" | "queued" | "running" | "succeeded" | "failed" | "cancelled" | "declined";

/** One time a command was used. */
export interface CommandUse {
  id: string;
  memberId: string;
  roomId: string;
  createdAt: string;
  /** What was typed after the command. */
  input: string;
  run: { status: CommandRunStatus | (string & {}) } | null;
}

export function createCommands(
  server: string,
  token: string | null = null,
  workspaceId: string | null = null,
) {
  const call = <T>(method: Method, path: string, body?: unknown) =>
    request<T>(server, token, workspaceId, method, path, body);
  const choices = async (method: Method, path: string, body?: unknown) =>
    parseChoices(await call<unknown>(method, path, body));
  const poll = (id: string) => `/api/polls/${seg(id)}`;
  const own = (id: string) => `/api/workspace/commands/${seg(id)}`;

  return {
    server,
    workspaceId,

    // Slash commands
    catalog: () => call<Catalogue>("GET", "/api/commands"),
    custom: (id: string, body: { roomId: string; parentId: string | null; text: string }) =>
      call<unknown>("POST", `/api/commands/custom/${seg(id)}`, body),
    skill: (body: {
      roomId: string;
      parentId: string | null;
      skill: string;
      agentId: string;
      text: string;
    }) => call<unknown>("POST", "/api/commands/skill", body),
    relayCommand: (id: string, body: { roomId: string; threadId: string | null; text: string }) =>
      call<RelayCommandAnswer>("POST", `/api/relay-commands/${seg(id)}/run`, body),
    catchup: (body: CatchupBody) => call<CatchupAnswer>("POST", "/api/commands/catchup", body),
    ephemeral: (body: EphemeralBody) =>
      call<EphemeralAnswer>("POST", "/api/commands/ephemeral", body),
    review: (body: ReviewBody) => call<unknown>("POST", "/api/commands/review", body),
    exportLink: (roomId: string, body: { threadRootId: string | null; since: string | null }) =>
      call<ExportLink>("POST", `/api/rooms/${seg(roomId)}/export`, body),

    // The workspace's own commands (owners write them)
    workspaceCommands: () => call<WorkspaceCommands>("GET", "/api/workspace/commands"),
    setCatchupAgent: (catchupAgentId: string | null) =>
      call<unknown>("PUT", "/api/workspace/commands/settings", { catchupAgentId }),
    createCommand: (fields: CommandFields) =>
      call<WorkspaceCommand>("POST", "/api/workspace/commands", fields),
    updateCommand: (id: string, fields: CommandFields) =>
      call<WorkspaceCommand>("PUT", own(id), fields),
    deleteCommand: (id: string) => call<unknown>("DELETE", own(id)),
    commandUses: (id: string) => call<CommandUse[]>("GET", `${own(id)}/uses`),

    // Polls (the id of a poll is its message's id)
    createPoll: (roomId: string, fields: NewPoll) =>
      call<Message>("POST", `/api/rooms/${seg(roomId)}/polls`, fields),
    poll: (id: string) => choices("GET", poll(id)),
    /** A single-answer poll takes null to withdraw the vote; a multiple-answer one says `selected`. */
    vote: (id: string, option: string | null, selected?: boolean) =>
      choices(
        "POST",
        `${poll(id)}/vote`,
        selected === undefined ? { option } : { option, selected },
      ),
    closePoll: (id: string, reopen: boolean) => choices("POST", `${poll(id)}/close`, { reopen }),
    addPollOption: (id: string, text: string) => choices("POST", `${poll(id)}/options`, { text }),
    removePollOption: (id: string, optionId: string) =>
      choices("DELETE", `${poll(id)}/options/${seg(optionId)}`),
  };
}

export type Commands = ReturnType<typeof createCommands>;
