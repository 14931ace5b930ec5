// How each realtime event changes the live store. Every rule touches only the records the
// event names (the room, the thread, the conversation), never every room.
import { mentionsHandle } from "./mentions";
import { normalizeConversation, type LiveStore } from "./store";
import type {
  Conversation,
  Gateway,
  LiveEvent,
  Member,
  Message,
  Run,
  Viewer,
  Workspace,
} from "./types";

const CONVERSATION_DEFAULTS = {
  unread: 0,
  mentions: 0,
  notify: "mentions",
  notifyChosen: false,
  lastReadAt: null,
} as const;

function isRecord(value: unknown): value is Record<string, unknown> {
  return !!value && typeof value === "object" && !Array.isArray(value);
}

function hasId<T>(value: unknown): value is T & { id: string } {
  return isRecord(value) && typeof value.id === "string";
}

function isMessage(value: unknown): value is Message {
  return hasId<Message>(value) && typeof value.roomId === "string";
}

function str(value: unknown): string | null {
  return typeof value === "string" && value ? value : null;
}

/** Whether ISO time `a` is later than `b`; an unreadable `a` never is, an unreadable `b` always. */
export function isAfter(a: string | null | undefined, b: string | null | undefined): boolean {
  const ta = Date.parse(a ?? "");
  const tb = Date.parse(b ?? "");
  if (Number.isNaN(ta)) return false;
  return Number.isNaN(tb) || ta > tb;
}

/** Whether a message raises the viewer's mention count in that conversation. */
export function countsAsMention(message: Message, c: Conversation, viewer: Viewer): boolean {
  return (
    mentionsHandle(message.body, viewer.handle) ||
    (message.roomMention === true && c.notify !== "off")
  );
}

/**
 * Applies one event. `reading` is true for "message.created" while the page is visible and
 * focused and the conversation reported itself at its end.
 */
export function applyEvent(
  store: LiveStore,
  event: LiveEvent,
  viewer: Viewer,
  reading = false,
): void {
  switch (event.type) {
    case "message.created":
      if (isMessage(event.message)) messageCreated(store, event.message, viewer, reading);
      return;
    case "message.updated":
      if (isMessage(event.message)) messageUpdated(store, event.message);
      return;
    case "message.deleted":
      messageDeleted(store, event, viewer);
      return;
    case "conversation.updated":
      if (hasId<Conversation>(event.conversation)) {
        conversationUpdated(store, event.conversation, viewer);
      }
      return;
    case "conversation.removed": {
      const id = str(event.conversationId);
      if (id) conversationRemoved(store, id);
      return;
    }
    case "pin.changed":
      pinChanged(store, event);
      return;
    case "run.updated":
      if (hasId<Run>(event.run)) {
        store.runs.set(event.run.id, event.run);
        store.commit();
      }
      return;
    case "member.updated":
      if (hasId<Member>(event.member)) {
        store.members.set(event.member.id, event.member);
        store.commit();
      }
      return;
    case "gateway.updated":
      if (hasId<Gateway>(event.gateway)) {
        store.gateways.set(event.gateway.id, event.gateway);
        store.commit();
      }
      return;
    case "member.removed": {
      const id = str(event.memberId);
      if (id && store.members.delete(id)) store.commit();
      return;
    }
    case "gateway.removed": {
      const id = str(event.gatewayId);
      if (id) gatewayRemoved(store, id);
      return;
    }
    case "workspace.updated":
      if (hasId<Workspace>(event.workspace)) {
        store.setWorkspaceRecord(event.workspace);
        store.commit();
      }
      return;
    default:
      return;
  }
}

function messageCreated(store: LiveStore, m: Message, viewer: Viewer, reading: boolean): void {
  const room = store.roomList(m.roomId);
  // A message the store already holds is not new: its counts were taken the first time.
  let known = false;
  if (!m.parentId) {
    if (room) {
      known = room.upsert(m) === "merged";
      store.touchRoom(m.roomId);
    }
  } else {
    const parentId = m.parentId;
    const thread = store.threadList(parentId);
    known = thread?.has(m.id) ?? false;
    if (!known && room?.update(parentId, (root) => withReply(root, m))) store.touchRoom(m.roomId);
    if (thread) {
      thread.upsert(m);
      store.touchThread(parentId);
    }
  }
  if (!known) countNewMessage(store, m, viewer, reading);
  store.commit();
}

function withReply(root: Message, reply: Message): Message {
  const author = reply.authorMemberId;
  const before = root.replyAuthorIds ?? [];
  return {
    ...root,
    replyCount: (root.replyCount ?? 0) + 1,
    lastReplyAt: reply.createdAt,
    replyAuthorIds: author ? [author, ...before.filter((id) => id !== author)].slice(0, 3) : before,
  };
}

function countNewMessage(store: LiveStore, m: Message, viewer: Viewer, reading: boolean): void {
  const c = store.conversation(m.roomId);
  if (!c || m.kind !== "message" || m.authorMemberId === viewer.memberId) return;
  if (reading && store.activeConversationId === m.roomId) {
    if (!c.unread) store.placeConversation({ ...c, lastReadAt: m.createdAt });
    return;
  }
  store.placeConversation({
    ...c,
    unread: (c.unread ?? 0) + 1,
    mentions: (c.mentions ?? 0) + (countsAsMention(m, c, viewer) ? 1 : 0),
  });
}

/**
 * A deleted reply, or a deleted root without replies, leaves no "Message deleted" row behind;
 * its updates are dropped and "message.deleted" takes it away.
 */
export function goneForGood(m: Pick<Message, "deleted" | "parentId" | "replyCount">): boolean {
  return m.deleted === true && (!!m.parentId || !m.replyCount);
}

function messageUpdated(store: LiveStore, m: Message): void {
  // A pin entry carries its own copy of the message; an edit shows in the pinned list too.
  const pins = store.pins.get(m.roomId);
  let changed = false;
  if (pins?.some((p) => p.messageId === m.id)) {
    store.pins.set(
      m.roomId,
      pins.map((p) => (p.messageId === m.id ? { ...p, message: m } : p)),
    );
    changed = true;
  }
  if (m.parentId) {
    const thread = goneForGood(m) ? undefined : store.threadList(m.parentId);
    if (thread) {
      thread.upsert(m);
      store.touchThread(m.parentId);
      changed = true;
    }
  } else {
    const room = store.roomList(m.roomId);
    const replyCount = m.replyCount ?? room?.get(m.id)?.replyCount ?? 0;
    if (room && !goneForGood({ ...m, replyCount })) {
      room.upsert(m);
      store.touchRoom(m.roomId);
      changed = true;
    }
  }
  if (changed) store.commit();
}

function messageDeleted(store: LiveStore, event: LiveEvent, viewer: Viewer): void {
  const id = str(event.messageId);
  const roomId = str(event.roomId);
  if (!id || !roomId) return;
  const parentId = str(event.parentId);
  let before: Message | undefined;
  if (parentId) {
    const thread = store.threadList(parentId);
    before = thread?.remove(id);
    if (before) store.touchThread(parentId);
  } else {
    const room = store.roomList(roomId);
    before = room?.remove(id);
    if (before) store.touchRoom(roomId);
    store.dropThread(id);
  }
  const pins = store.pins.get(roomId);
  if (pins?.some((p) => p.messageId === id)) {
    store.pins.set(
      roomId,
      pins.filter((p) => p.messageId !== id),
    );
  }

  const c = store.conversation(roomId);
  const author = str(event.authorMemberId);
  const createdAt = str(event.createdAt) ?? before?.createdAt ?? null;
  // A message of another kind never raised the count, so its removal must not lower it.
  const counted = !before || before.kind === "message";
  if (
    c &&
    counted &&
    author !== viewer.memberId &&
    (c.unread ?? 0) > 0 &&
    (!c.lastReadAt || isAfter(createdAt, c.lastReadAt))
  ) {
    const mentioned = before ? countsAsMention(before, c, viewer) : false;
    store.placeConversation({
      ...c,
      unread: (c.unread ?? 0) - 1,
      mentions: Math.max(0, (c.mentions ?? 0) - (mentioned ? 1 : 0)),
    });
  }
  store.commit();
}

function conversationUpdated(
  store: LiveStore,
  update: Conversation & { id: string },
  viewer: Viewer,
): void {
  const existing = store.conversation(update.id);
  const merged = { ...CONVERSATION_DEFAULTS, ...existing, ...update };
  const memberIds = Array.isArray(merged.memberIds) ? merged.memberIds : [];
  if (!memberIds.includes(viewer.memberId)) {
    store.removeConversationRecord(update.id);
    store.commit();
    return;
  }
  const c = normalizeConversation(merged);
  c.canPost = c.observerIds.includes(viewer.memberId) ? false : (update.canPost ?? true);
  store.placeConversation(c);
  store.commit();
}

function conversationRemoved(store: LiveStore, id: string): void {
  store.removeConversationRecord(id);
  store.dropRoom(id);
  store.complete.delete(id);
  store.pins.delete(id);
  const gone: string[] = [];
  for (const [rootId, thread] of store.threadEntries()) {
    if (thread.first()?.roomId === id) gone.push(rootId);
  }
  for (const rootId of gone) store.dropThread(rootId);
  for (const run of [...store.runs.values()]) {
    if (run.roomId === id) store.runs.delete(run.id);
  }
  if (store.activeConversationId === id) store.setActiveRecord(null);
  store.commit();
}

function pinChanged(store: LiveStore, event: LiveEvent): void {
  const roomId = str(event.roomId);
  const messageId = str(event.messageId);
  if (!roomId || !messageId) return;
  const pinned = event.pinned === true;
  const setPinned = (m: Message): Message => ({ ...m, pinned });
  if (store.roomList(roomId)?.update(messageId, setPinned)) store.touchRoom(roomId);
  for (const [rootId, thread] of store.threadEntries()) {
    if (thread.update(messageId, setPinned)) store.touchThread(rootId);
  }
  // The pin list is loaded again when next wanted.
  store.pins.delete(roomId);
  const c = store.conversation(roomId);
  if (c) {
    store.placeConversation({ ...c, pinCount: Math.max(0, (c.pinCount ?? 0) + (pinned ? 1 : -1)) });
  }
  store.commit();
}

function gatewayRemoved(store: LiveStore, id: string): void {
  store.gateways.delete(id);
  for (const member of [...store.members.values()]) {
    if (member.agent?.gatewayId === id) {
      store.members.set(member.id, { ...member, agent: { ...member.agent, gatewayId: null } });
    }
  }
  store.commit();
}
