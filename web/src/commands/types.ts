// The shapes every slash command shares: the record in the catalogue, what a run is given,
// and what a run answers. The machinery lives beside this file; each built-in in builtin/.
import type { Api } from "../lib/api/client";
import type { Commands } from "../lib/api/commands";
import type { Conversation, Member, Message, Run } from "../lib/live";

export type CommandGroup = "you" | "messages" | "agents" | "skills" | "workspace";
export type CommandPlace = "room" | "dm" | "group" | "agent";
export type CommandSource = "builtin" | "relay" | "skill" | "custom";

export interface Token {
  text: string;
  quoted: boolean;
}

export interface ParsedTime {
  at: Date;
  hasTime: boolean;
}

/** Who may be named in a command's arguments. */
export interface EnvMember {
  id: string;
  handle: string;
  name: string;
  kind: "agent" | "human";
}

/** Read at run time, so "tomorrow" means the moment the command runs. */
export interface CommandEnvironment {
  now: Date;
  members: readonly EnvMember[];
  meId: string | null;
  dayFirst: boolean;
  chatAgentId: string | null;
  privateRoom: boolean;
}

/** One conversation, or one thread of it. */
export interface CommandContext {
  place: CommandPlace;
  inThread: boolean;
  roomId: string;
  /** The thread root when in a thread. */
  threadRootId: string | null;
  /** Run approvals and pending permission requests here. */
  decisions: readonly unknown[];
  /** Runs waiting for approval, queued or running here. */
  running: readonly Run[];
  /** True, or the sentence saying why files can't be attached. */
  canAttach: true | string;
  chatAgentName: string | null;
  chatRuntime: string | null;
  managesChatAgent: boolean;
}

export type ReadResult<T> = { ok: true; value: T } | { ok: false; error: string };

export interface CommandArg {
  name: string;
  optional: boolean;
}

export interface CommandRecord<T = unknown> {
  name: string;
  aliases: readonly string[];
  group: CommandGroup;
  description: string;
  args: readonly CommandArg[];
  examples: readonly string[];
  /** Lucide icon name. */
  icon: string;
  /** Run by an agent: shows the agent icon in the menu. */
  agentRun?: boolean;
  /** Default: everywhere. */
  places?: readonly CommandPlace[];
  source: CommandSource;
  /** True, false, or a sentence saying why not. Default true. */
  available?: (context: CommandContext) => boolean | string;
  read: (args: string, env: CommandEnvironment, typed: TypedText) => ReadResult<T>;
  run: (value: T, runner: RunnerDeps) => Promise<Outcome> | Outcome;
}

/**
 * The text as typed, beside the unescaped text the parsers read: a message cut out of the
 * arguments (/schedule, "Send as a message") keeps its Markdown.
 */
export interface TypedText {
  /** The composer's Markdown of the whole command line. */
  markdown: string;
  /** The same, unescaped: what the parsers read. */
  plain: string;
}

export interface PickOption {
  id: string;
  label: string;
  detail?: string;
  agent?: boolean;
}

export type Outcome =
  | { kind: "done" }
  | { kind: "error"; message: string; sendAsText?: string }
  | {
      kind: "pick";
      title: string;
      note?: string;
      options: PickOption[];
      choose: (id: string) => Promise<Outcome> | Outcome;
    }
  | {
      kind: "preview";
      where?: string;
      /** Markdown, shown through the hardened renderer only. */
      body: string;
      note?: string;
      action: string;
      confirm: () => Promise<Outcome> | Outcome;
    }
  | { kind: "confirm"; text: string; action: string; confirm: () => Promise<Outcome> | Outcome }
  | { kind: "result"; title: string; text: string; insertable?: boolean; icon?: string }
  | {
      kind: "await";
      runId: string;
      title: string;
      mode: "insert" | "show";
      /** The result panel's title in show mode; the waiting title when absent. */
      doneTitle?: string;
      done?: (text: string) => void;
      insertable?: boolean;
    }
  | { kind: "help"; query: string };

export interface ToastAction {
  label: string;
  run: () => void | Promise<void>;
}

/** What the composer lends the runner. */
export interface ComposerActions {
  attach(): void;
  clip(mode: "voice" | "video"): void;
  poll(draft: PollDraft): void;
}

export interface PollDraft {
  question: string;
  options: string[];
}

/** Everything a command's run may reach, for one conversation and maybe one thread. */
export interface RunnerDeps {
  api: Api;
  commands: Commands;
  context: CommandContext;
  env: CommandEnvironment;
  conversation: Conversation;
  /** "#{name}" for a room, the conversation title otherwise. */
  title: string;
  me: Member | undefined;
  member(id: string | null | undefined): Member | undefined;
  findMessage(id: string): Message | undefined;
  /** Newest last: the loaded messages of the conversation's main stream. */
  messages(): readonly Message[];
  /** Oldest first: the loaded replies of a thread. */
  replies(rootId: string): readonly Message[];
  upsertConversation(c: Partial<Conversation> & { id: string }): void;
  canUseAgent(agentId: string): boolean;
  canManageAgent(agentId: string): boolean;
  /** Every member of the workspace, hidden ones included. */
  allMembers(): readonly Member[];
  /** A workspace feature flag the server reports. */
  hasFeature(name: string): boolean;
  /** The conversation's last-read time as it was when the view opened it. */
  lastReadAt: string | null;
  openConversation(id: string): void;
  /** The host's own list of past conversations (agent chats), when it offers one. */
  openPastConversations?: () => void;
  toast(text: string, options?: { tone?: "danger"; action?: ToastAction }): void;
  openLink(url: string): void;
  openSearch(query: string, roomId: string | null): void;
  openSettings(page: string, detail?: Record<string, unknown>): void;
  openTodo(id: string): void;
  composer: ComposerActions;
  /** Later areas' clients; absent where they aren't available. */
  todos?: import("../work/todos/client").TodosClient;
  standins?: import("../agents/standins/client").StandinsClient;
}

/** The catalogue answer: the workspace's own commands. */
export interface Catalogue {
  catchup: { defaultAgentId: string | null; yourAgentId: string | null };
  skills: { name: string; description: string; agentIds: string[] }[];
  custom: {
    id: string;
    name: string;
    description: string;
    agentId: string;
    requiresApproval: boolean;
  }[];
  relays: {
    id: string;
    name: string;
    description: string;
    usage: string;
    relayName: string;
    roomIds: string[];
  }[];
}

export const EMPTY_CATALOGUE: Catalogue = {
  catchup: { defaultAgentId: null, yourAgentId: null },
  skills: [],
  custom: [],
  relays: [],
};

/** What a conversation or thread hands its composer for slash commands. */
export interface SlashSetup {
  context: CommandContext;
  /** Built-ins merged with the workspace's catalogue. */
  commands: readonly CommandRecord[];
  /**
   * The commands, and what they reach, once the built-ins are fetched (they may still be
   * arriving when `commands` is read); without it, `commands` and `deps` are whole.
   */
  complete?: () => Promise<Pick<SlashSetup, "commands" | "deps">>;
  /** Read when a command runs. */
  environment(): CommandEnvironment;
  deps: Omit<RunnerDeps, "composer" | "env" | "context">;
}
