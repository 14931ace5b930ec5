// Records of the live workspace as the client reads them. Fields not named are kept as they
// came, for the areas that show them.
import type {
  Capabilities,
  Conversation as ApiConversation,
  Gateway,
  Member,
  Message as ApiMessage,
  Run as ApiRun,
  Workspace,
} from "../api/types";

export type { Capabilities, Gateway, Member, Workspace };

export type NotifyLevel = "all" | "mentions" | "off";

export interface Conversation extends ApiConversation {
  observerIds: string[];
  canPost: boolean;
  topic?: string;
  agentId?: string | null;
  agents?: { memberId: string }[];
  relay?: { id: string; name: string; handle?: string } | null;
  unread?: number;
  mentions?: number;
  notify?: NotifyLevel;
  notifyChosen?: boolean;
  lastReadAt?: string | null;
  pinCount?: number;
  createdBy?: string;
}

export interface Attachment {
  id?: string;
  name?: string;
  clip?: { kind?: string; durationMs?: number } | null;
  [key: string]: unknown;
}

export interface Message extends ApiMessage {
  editedAt?: string | null;
  deleted?: boolean;
  replyCount?: number;
  lastReplyAt?: string | null;
  replyAuthorIds?: string[];
  roomMention?: boolean;
  pinned?: boolean;
  attachments?: Attachment[];
  system?: { event?: string; [key: string]: unknown } | null;
  bot?: { id?: string; name?: string; kind?: string } | null;
  app?: { card?: unknown; status?: string; appName?: string; [key: string]: unknown } | null;
}

/** A pinned message of a room, as the pin list answers it (newest first). */
export interface PinEntry {
  messageId: string;
  message: Message;
  /** The member who pinned it. */
  pinnedBy: string | null;
  pinnedAt: string | null;
}

export interface Run extends ApiRun {
  requestedBy?: string | null;
  triggerMessageId?: string | null;
  threadRootId?: string | null;
  replyMessageId?: string | null;
  error?: string | null;
  createdAt?: string;
  startedAt?: string | null;
  finishedAt?: string | null;
  ephemeral?: boolean;
}

export interface Approval {
  run: Run;
  /** The request, Markdown. */
  text?: string;
  /** Where it was asked, as a phrase. */
  where?: string;
  [key: string]: unknown;
}

export interface PermissionRequest {
  id: string;
  agentMemberId?: string;
  roomId?: string;
  tool?: string;
  summary?: string;
  where?: string;
  status?: string;
  createdAt?: string;
  [key: string]: unknown;
}

/** An interrupted run and what is known of it (the answer of `interruptedRuns`). */
export interface InterruptedItem {
  run: Run;
  /** Where it was asked, as a phrase. */
  where?: string;
  task?: { title?: string } | null;
  /** The request. */
  text?: string;
  lastActivity?: string;
  worktree?: { branch?: string; uncommitted?: number; computerName?: string } | null;
  /** Outside actions whose result isn't known. */
  uncertainActions?: number;
  restartWarnings?: string[];
  resumeBlockedBy?: string | null;
  sessionKept?: boolean;
  [key: string]: unknown;
}

export type Held = Record<string, unknown> & { id?: string };

/** The payload of "usage.notice". */
export interface UsageNotice {
  agentId: string | null;
  period: "day" | "week" | "month" | string;
  level: string;
  onExceed?: string;
}

export type ConnectionStatus = "connecting" | "online" | "offline";

/** A frame from the realtime channel other than "ready". */
export interface LiveEvent {
  type: string;
  [key: string]: unknown;
}

/** The workspace state; every map is a snapshot that never changes once handed out. */
export interface WorkspaceState {
  ready: boolean;
  workspace: Workspace | null;
  members: ReadonlyMap<string, Member>;
  conversations: ReadonlyMap<string, Conversation>;
  archived: ReadonlyMap<string, Conversation>;
  gateways: ReadonlyMap<string, Gateway>;
  /** Room id to its loaded messages, oldest first. */
  messages: ReadonlyMap<string, readonly Message[]>;
  /** Room id to true once no older messages exist. */
  complete: ReadonlyMap<string, boolean>;
  /** Thread root id to its loaded replies. */
  replies: ReadonlyMap<string, readonly Message[]>;
  runs: ReadonlyMap<string, Run>;
  /** Room id to its pin entries, once loaded. */
  pins: ReadonlyMap<string, readonly PinEntry[]>;
  approvals: readonly Approval[];
  interrupted: readonly InterruptedItem[];
  held: readonly Held[];
  permissions: readonly PermissionRequest[];
  activeConversationId: string | null;
}

/** Who is reading: needed by the rules for counts and mentions. */
export interface Viewer {
  memberId: string;
  handle: string;
}

export const FINISHED_RUN_STATUSES = ["succeeded", "failed", "cancelled", "declined"] as const;
