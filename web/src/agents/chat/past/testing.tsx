// Test fixture: an agent chat in a live workspace over a fake server whose paged routes answer
// by their `before`.
import type { Conversation, Member } from "../../../lib/live";
import type { RecordedRequest } from "../../../lib/api/testing";
import { conversation, member } from "../../../lib/live/testing";
import { ME, type Mounted } from "../../../messages/actions/testWorkspace";
import type { Message } from "../../../lib/api/types";

export const SCOUT: Member = member({
  id: "a-scout",
  kind: "agent",
  displayName: "Scout",
  handle: "scout",
  agent: { ownerMemberId: ME.id },
});

export const CHAT: Conversation = conversation({
  id: "c-1",
  kind: "agent",
  purpose: "agent_chat",
  agentId: SCOUT.id,
  memberIds: [ME.id, SCOUT.id],
  agents: [{ memberId: SCOUT.id }],
});

let seq = 0;

/** `n` messages a minute apart from `start`, alternating the viewer and Scout. */
export function messagesOf(n: number, start: number, fields: Partial<Message> = {}): Message[] {
  return Array.from({ length: n }, (_, i) => {
    seq += 1;
    return {
      id: `k${seq}`,
      roomId: CHAT.id,
      parentId: null,
      kind: "message",
      authorMemberId: i % 2 ? SCOUT.id : ME.id,
      body: `Line ${seq}`,
      createdAt: new Date(start + i * 60_000).toISOString(),
      ...fields,
    };
  });
}

type PagedReply = Message[] | { status: number; json: unknown };

/**
 * Answers every GET whose path is `path` by its `before` (null for the newest page); other
 * routes stay as they were.
 */
export function pagedRoute(
  m: Mounted,
  path: string,
  answer: (before: string | null) => PagedReply | Promise<PagedReply>,
): RecordedRequest[] {
  const asked: RecordedRequest[] = [];
  const routes = m.fetch.routes;
  m.fetch.routes = new Proxy(routes, {
    get(target, key) {
      if (typeof key === "string" && key.startsWith("GET ")) {
        const url = new URL(key.slice(4), "https://team.example.com");
        if (url.pathname === path) {
          return async (req: RecordedRequest) => {
            asked.push(req);
            const reply = await answer(new URL(req.url).searchParams.get("before"));
            return Array.isArray(reply) ? { json: reply } : reply;
          };
        }
      }
      return target[key as string];
    },
  });
  return asked;
}
