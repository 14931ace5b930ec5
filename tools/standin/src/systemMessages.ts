// System messages: lines the server writes into a conversation (request cards, guideline
// changes), and keeping their `system` part current as what they show changes.
import type { Realtime } from "./realtime.ts";
import { newId, type ConversationRec, type MessageRec, type State } from "./state.ts";

export function postSystem(
  state: State,
  realtime: Realtime,
  room: ConversationRec,
  system: Record<string, unknown>,
  options: { body?: string; authorId?: string | null; parentId?: string | null } = {},
): MessageRec {
  const parentId = options.parentId ?? null;
  const message: MessageRec = {
    id: newId(state, "msg"),
    roomId: room.id,
    parentId,
    kind: "system",
    authorMemberId: options.authorId ?? null,
    body: options.body ?? "",
    createdAt: new Date().toISOString(),
    editedAt: null,
    deleted: false,
    replyCount: 0,
    lastReplyAt: null,
    replyAuthorIds: [],
    pinned: false,
    attachments: [],
    filesRemoved: 0,
    reactions: [],
    rooms: [],
    roomMention: false,
    system,
  };
  state.messages.push(message);
  const parent = parentId ? state.messages.find((m) => m.id === parentId) : undefined;
  if (parent) {
    parent.replyCount += 1;
    parent.lastReplyAt = message.createdAt;
  }
  realtime.tell(room, { type: "message.created", message });
  return message;
}

/** Merges fields into a system message's `system` part and tells its readers. */
export function updateSystem(
  state: State,
  realtime: Realtime,
  messageId: string | null | undefined,
  fields: Record<string, unknown>,
): void {
  const message = messageId ? state.messages.find((m) => m.id === messageId) : undefined;
  if (!message) return;
  message.system = { ...message.system, ...fields };
  const room = state.conversations.find((c) => c.id === message.roomId);
  if (room) realtime.tell(room, { type: "message.updated", message });
}
