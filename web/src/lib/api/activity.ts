// The Activity client: the viewer's inbox on the server, over the main client's transport.
// Message actions use its read, follow and saved operations; the Activity pages add the rest.
import type { Api } from "./client";
import { seg } from "./request";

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

/** What this client needs from the main client. */
export type ActivityTransport = Pick<Api, "call">;

function followState(value: unknown): FollowState {
  const record = value && typeof value === "object" ? (value as Record<string, unknown>) : {};
  return { following: record.following === true, muted: record.muted === true };
}

export function createActivityApi(api: ActivityTransport) {
  const { call } = api;
  const thread = (rootId: string) => `/api/inbox/threads/${seg(rootId)}`;
  const saved = (messageId: string) => `/api/inbox/saved/${seg(messageId)}`;

  return {
    /** The thread's replies the viewer hasn't read. */
    threadUnread: async (rootId: string) => {
      const answer = await call<{ unreadIds?: unknown }>("GET", `${thread(rootId)}/unread`);
      const ids = Array.isArray(answer?.unreadIds) ? answer.unreadIds : [];
      return ids.filter((id): id is string => typeof id === "string");
    },
    read: (messageIds: readonly string[]) =>
      call<ActivityCounts>("POST", "/api/inbox/read", { messageIds }),
    /** Marks one message unread again. */
    unread: (messageId: string) => call<ActivityCounts>("POST", "/api/inbox/unread", { messageId }),
    followState: async (rootId: string) => followState(await call<unknown>("GET", thread(rootId))),
    follow: async (rootId: string, change: FollowChange) =>
      followState(await call<unknown>("PUT", thread(rootId), change)),
    /** Saves for later, with a reminder when a time is given. */
    save: (messageId: string, remindAt?: string | null) =>
      call<unknown>("PUT", saved(messageId), remindAt ? { remindAt } : {}),
    unsave: (messageId: string) => call<unknown>("DELETE", saved(messageId)),
  };
}

export type ActivityApi = ReturnType<typeof createActivityApi>;
