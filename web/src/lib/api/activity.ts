// The Activity client: the viewer's inbox on the server, over the main client's transport.
// Message actions use its read, follow and saved operations; the Activity pages use the rest.
import type { Api } from "./client";
import type { Message } from "./types";
import { query, seg } from "./request";

/** The counts every read operation answers with. */
export interface ActivityCounts {
  all: number;
  me: number;
  threads: number;
  saved: number;
  agents: number;
}

export interface FollowState {
  following: boolean;
  muted: boolean;
}

export type FollowChange = { following: boolean } | { muted: boolean };

/** Which part of the inbox a list or a read-all is about. */
export type InboxFilter = "all" | "me" | "unread" | "threads" | "agents";

export type InboxReason = "mention" | "dm" | "agent" | "thread";

/** One entry of the inbox list. */
export interface ActivityItem {
  message: Message;
  unread: boolean;
  saved: boolean;
  reasons: string[];
  relayUpdate?: boolean;
  threadRoot?: Message | null;
  /** A place label for conversations the viewer can't see. */
  where?: string | null;
}

export interface FollowedThread {
  root: Message;
  /** The latest replies, oldest first. */
  replies: Message[];
  replyCount: number;
  lastReplyAt: string | null;
  unread: number;
  firstUnreadId: string | null;
  where?: string | null;
}

export interface SavedItem {
  message: Message;
  savedAt: string;
  doneAt: string | null;
  reminder: { remindAt: string } | null;
  where?: string | null;
}

export type SavedPatch = { done: boolean } | { remindAt: string | null };

/** What this client needs from the main client. */
export type ActivityTransport = Pick<Api, "call">;

function followState(value: unknown): FollowState {
  const record = value && typeof value === "object" ? (value as Record<string, unknown>) : {};
  return { following: record.following === true, muted: record.muted === true };
}

const num = (v: unknown) => (typeof v === "number" && Number.isFinite(v) && v > 0 ? v : 0);

/** Counts as numbers, whatever the server left out. */
export function readCounts(value: unknown): ActivityCounts {
  const r = value && typeof value === "object" ? (value as Record<string, unknown>) : {};
  return {
    all: num(r.all),
    me: num(r.me),
    threads: num(r.threads),
    saved: num(r.saved),
    agents: num(r.agents),
  };
}

const list = <T>(v: unknown): T[] => (Array.isArray(v) ? (v as T[]) : []);
const cursor = (v: unknown) => (typeof v === "string" && v ? v : null);

export function createActivityApi(api: ActivityTransport) {
  const { call } = api;
  const thread = (rootId: string) => `/api/inbox/threads/${seg(rootId)}`;
  const saved = (messageId: string) => `/api/inbox/saved/${seg(messageId)}`;

  return {
    list: async (filter: InboxFilter, before?: string | null, limit = 50) => {
      const answer = await call<{ items?: unknown; next?: unknown }>(
        "GET",
        `/api/inbox${query({ filter, before, limit })}`,
      );
      return { items: list<ActivityItem>(answer?.items), next: cursor(answer?.next) };
    },
    counts: async () => readCounts(await call<unknown>("GET", "/api/inbox/counts")),
    read: async (messageIds: readonly string[]) =>
      readCounts(await call<unknown>("POST", "/api/inbox/read", { messageIds })),
    /** Marks one message unread again. */
    unread: async (messageId: string) =>
      readCounts(await call<unknown>("POST", "/api/inbox/unread", { messageId })),
    readAll: async (filter: InboxFilter) =>
      readCounts(await call<unknown>("POST", "/api/inbox/read-all", { filter })),
    threads: async (before?: string | null) => {
      const answer = await call<{ threads?: unknown; next?: unknown }>(
        "GET",
        `/api/inbox/threads${query({ before, limit: 20 })}`,
      );
      return { threads: list<FollowedThread>(answer?.threads), next: cursor(answer?.next) };
    },
    followState: async (rootId: string) => followState(await call<unknown>("GET", thread(rootId))),
    follow: async (rootId: string, change: FollowChange) =>
      followState(await call<unknown>("PUT", thread(rootId), change)),
    readThread: (rootId: string) => call<unknown>("POST", `${thread(rootId)}/read`, {}),
    /** The thread's replies the viewer hasn't read. */
    threadUnread: async (rootId: string) => {
      const answer = await call<{ unreadIds?: unknown }>("GET", `${thread(rootId)}/unread`);
      const ids = Array.isArray(answer?.unreadIds) ? answer.unreadIds : [];
      return ids.filter((id): id is string => typeof id === "string");
    },
    saved: async (done = false) => {
      const answer = await call<{ items?: unknown }>(
        "GET",
        `/api/inbox/saved${query({ done: done ? 1 : 0 })}`,
      );
      return { items: list<SavedItem>(answer?.items) };
    },
    savedIds: async () => {
      const answer = await call<{ ids?: unknown }>("GET", "/api/inbox/saved/ids");
      return list<unknown>(answer?.ids).filter((id): id is string => typeof id === "string");
    },
    /** Saves for later, with a reminder when a time is given. */
    save: (messageId: string, remindAt?: string | null) =>
      call<unknown>("PUT", saved(messageId), remindAt ? { remindAt } : {}),
    updateSaved: (messageId: string, patch: SavedPatch) =>
      call<SavedItem>("PATCH", saved(messageId), patch),
    unsave: (messageId: string) => call<unknown>("DELETE", saved(messageId)),
  };
}

export type ActivityApi = ReturnType<typeof createActivityApi>;
