// Activity: the viewer's inbox of mentions, direct messages, replies in followed threads and
// agents' answers, with read state; counts; followed threads; saved messages with reminders.
// Items are worked out from the messages each time, so whatever a test posts shows up.
import type { Controls } from "./control.ts";
import { HttpError, Layered, field, text, type Ctx, type Router } from "./http.ts";
import { mentions } from "./mentions.ts";
import { messageExtras } from "./messages.ts";
import type { Realtime } from "./realtime.ts";
import { conversationFor, inWorkspace, type InWorkspace } from "./rest.ts";
import type { ConversationRec, MemberRec, MessageRec, State } from "./state.ts";
import { conversationView } from "./views.ts";

type Follow = { following: boolean; muted: boolean };

interface InboxExtras {
  /** Member id → message ids they have read (inbox items and thread replies alike). */
  read: Map<string, Set<string>>;
  /** Member id → message ids they marked unread again. */
  unread: Map<string, Set<string>>;
  /** Member id → thread root id → their follow state. */
  follow: Map<string, Map<string, Follow>>;
  /** Thread root id → the follow state every viewer without their own sees (a control's). */
  followAll: Map<string, Follow>;
  /** Member id → message id → done and reminder of a saved message. */
  savedMeta: Map<string, Map<string, { doneAt: string | null; remindAt: string | null }>>;
}

const byState = new WeakMap<State, InboxExtras>();

function extras(state: State): InboxExtras {
  let x = byState.get(state);
  if (!x) {
    x = {
      read: new Map(),
      unread: new Map(),
      follow: new Map(),
      followAll: new Map(),
      savedMeta: new Map(),
    };
    byState.set(state, x);
  }
  return x;
}

function setOf<K, V>(map: Map<K, V>, key: K, make: () => V): V {
  let value = map.get(key);
  if (value === undefined) {
    value = make();
    map.set(key, value);
  }
  return value;
}

/** The message ids a member has read; the thread panel's unread replies come from it too. */
export function readIdsOf(state: State, memberId: string): Set<string> {
  return setOf(extras(state).read, memberId, () => new Set<string>());
}

const NOT_FOLLOWING: Follow = { following: false, muted: false };

export function followOf(state: State, memberId: string, rootId: string): Follow {
  const x = extras(state);
  return x.follow.get(memberId)?.get(rootId) ?? x.followAll.get(rootId) ?? NOT_FOLLOWING;
}

function setFollow(state: State, memberId: string, rootId: string, next: Follow): void {
  setOf(extras(state).follow, memberId, () => new Map()).set(rootId, next);
}

/** Whoever replies, started the thread or is mentioned in a reply follows it, unless they chose. */
export function followOnReply(state: State, root: MessageRec, reply: MessageRec): void {
  const room = state.conversations.find((c) => c.id === root.roomId);
  const ids = [reply.authorMemberId, root.authorMemberId];
  for (const m of state.members) {
    if (room?.memberIds.includes(m.id) && mentions(reply.body, m.handle)) ids.push(m.id);
  }
  const x = extras(state);
  for (const id of ids) {
    if (!id || x.follow.get(id)?.has(root.id)) continue;
    const who = state.members.find((m) => m.id === id);
    if (who?.kind === "human") setFollow(state, id, root.id, { following: true, muted: false });
  }
}

const FILTERS = ["all", "me", "unread", "threads", "agents"];
const REASONS = ["mention", "dm", "agent", "thread"] as const;
type Reason = (typeof REASONS)[number];

interface Item {
  message: MessageRec;
  room: ConversationRec;
  reasons: Reason[];
  unread: boolean;
}

export class InboxStandin {
  constructor(
    private readonly controls: Controls,
    private readonly realtime: Realtime,
  ) {}

  private get state(): State {
    return this.controls.state;
  }

  private get x(): InboxExtras {
    return extras(this.state);
  }

  private member(id: string | null): MemberRec | undefined {
    return id ? this.state.members.find((m) => m.id === id) : undefined;
  }

  private isUnread(me: MemberRec, m: MessageRec, room: ConversationRec): boolean {
    if (this.x.unread.get(me.id)?.has(m.id)) return true;
    if (readIdsOf(this.state, me.id).has(m.id)) return false;
    // Reading a conversation reads its messages up to then; replies are read one by one.
    const lastRead = room.reads[me.id]?.lastReadAt;
    return m.parentId !== null || !lastRead || m.createdAt > lastRead;
  }

  private reasonsFor(me: MemberRec, m: MessageRec, room: ConversationRec): Reason[] {
    const st = this.state;
    const author = this.member(m.authorMemberId);
    const root = m.parentId ? st.messages.find((x) => x.id === m.parentId) : undefined;
    const follow = root ? followOf(st, me.id, root.id) : NOT_FOLLOWING;
    const reasons: Reason[] = [];
    if (mentions(m.body, me.handle) || (m.roomMention && room.kind === "room" && !follow.muted)) {
      reasons.push("mention");
    }
    if (follow.muted) return reasons;
    if (room.kind === "dm" && (!room.purpose || room.purpose === "relay_dm")) reasons.push("dm");
    const agentAnswer =
      author?.kind === "agent" &&
      (root?.authorMemberId === me.id || room.purpose === "agent_chat" || room.kind === "agent");
    if (agentAnswer) reasons.push("agent");
    if (root && follow.following) reasons.push("thread");
    return reasons;
  }

  /** The viewer's items, newest first. */
  private items(at: InWorkspace): Item[] {
    const st = this.state;
    const rooms = new Map(
      st.conversations
        .filter((c) => c.workspaceId === at.ws.id && c.memberIds.includes(at.me.id))
        .map((c) => [c.id, c]),
    );
    const items: Item[] = [];
    for (const m of st.messages) {
      const room = rooms.get(m.roomId);
      if (!room || m.deleted || m.kind !== "message" || m.authorMemberId === at.me.id) continue;
      if (m.system) continue;
      const reasons = this.reasonsFor(at.me, m, room);
      if (!reasons.length) continue;
      items.push({ message: m, room, reasons, unread: this.isUnread(at.me, m, room) });
    }
    return items.sort((a, b) => b.message.createdAt.localeCompare(a.message.createdAt));
  }

  private itemView(item: Item) {
    const st = this.state;
    const m = item.message;
    const author = this.member(m.authorMemberId);
    return {
      message: m,
      unread: item.unread,
      reasons: item.reasons,
      relayUpdate: author?.kind === "relay" || m.bot?.kind === "relay",
      threadRoot: m.parentId ? (st.messages.find((x) => x.id === m.parentId) ?? null) : null,
      where: null,
    };
  }

  private savedOf(me: MemberRec | undefined) {
    if (!me) return null;
    return setOf(messageExtras(this.state).saved, me.id, () => new Map<string, string>());
  }

  private matches(item: Item, filter: string): boolean {
    switch (filter) {
      case "me":
        return item.reasons.includes("mention") || item.reasons.includes("dm");
      case "unread":
        return item.unread;
      case "threads":
        return item.reasons.includes("thread");
      case "agents":
        return item.reasons.includes("agent");
      default:
        return true;
    }
  }

  /** Roots of the threads the viewer follows (not muted), with their replies. */
  private threads(at: InWorkspace) {
    const st = this.state;
    const read = readIdsOf(st, at.me.id);
    const roots = st.messages.filter((m) => {
      if (m.parentId !== null || (m.deleted && m.replyCount === 0)) return false;
      const room = st.conversations.find((c) => c.id === m.roomId);
      if (!room || room.workspaceId !== at.ws.id || !room.memberIds.includes(at.me.id))
        return false;
      const follow = followOf(st, at.me.id, m.id);
      return follow.following && !follow.muted;
    });
    return roots
      .map((root) => {
        const replies = st.messages
          .filter((m) => m.parentId === root.id && !m.deleted)
          .sort((a, b) => a.createdAt.localeCompare(b.createdAt));
        const unread = replies.filter((m) => m.authorMemberId !== at.me.id && !read.has(m.id));
        return {
          root,
          replies: replies.slice(-3),
          replyCount: replies.length,
          lastReplyAt: replies.at(-1)?.createdAt ?? root.createdAt,
          unread: unread.length,
          firstUnreadId: unread[0]?.id ?? null,
          where: null,
        };
      })
      .sort((a, b) => b.lastReplyAt.localeCompare(a.lastReplyAt));
  }

  private savedItems(at: InWorkspace) {
    const st = this.state;
    const saved = this.savedOf(at.me)!;
    const meta = setOf(this.x.savedMeta, at.me.id, () => new Map());
    return [...saved]
      .map(([id, savedAt]) => {
        const message = st.messages.find((m) => m.id === id && !m.deleted);
        const info = meta.get(id) ?? { doneAt: null, remindAt: null };
        return message
          ? {
              message,
              savedAt,
              doneAt: info.doneAt,
              reminder: info.remindAt ? { remindAt: info.remindAt } : null,
              where: null,
            }
          : null;
      })
      .filter((item) => item !== null)
      .sort((a, b) => b.savedAt.localeCompare(a.savedAt));
  }

  counts(at: InWorkspace) {
    const unread = this.items(at).filter((i) => i.unread);
    return {
      all: unread.length,
      me: unread.filter((i) => this.matches(i, "me")).length,
      threads: this.threads(at).filter((t) => t.unread > 0).length,
      saved: this.savedItems(at).filter((s) => !s.doneAt).length,
      agents: unread.filter((i) => this.matches(i, "agents")).length,
    };
  }

  /**
   * Marks messages read. A top-level one the conversation still counted comes off its unread
   * (and mention) count, and the viewer is told how the conversation looks now.
   */
  private markRead(at: InWorkspace, ids: string[]): void {
    const st = this.state;
    const read = readIdsOf(st, at.me.id);
    const touched = new Set<ConversationRec>();
    for (const id of ids) {
      const m = st.messages.find((x) => x.id === id);
      const room = m && st.conversations.find((c) => c.id === m.roomId);
      const wasUnread = m && room ? this.isUnread(at.me, m, room) : false;
      read.add(id);
      this.x.unread.get(at.me.id)?.delete(id);
      if (!m || !room || !wasUnread || m.parentId !== null) continue;
      const counts = room.reads[at.me.id];
      if (!counts || counts.unread <= 0) continue;
      counts.unread -= 1;
      if (counts.mentions > 0 && mentions(m.body, at.me.handle)) counts.mentions -= 1;
      touched.add(room);
    }
    for (const room of touched) {
      this.realtime.sendTo(at.ws.id, [at.me.id], {
        type: "conversation.updated",
        conversation: conversationView(st, room, at.me),
      });
    }
  }

  private rootFor(ctx: Ctx) {
    const st = this.state;
    const at = inWorkspace(st, ctx);
    const root = st.messages.find((m) => m.id === ctx.params.rootId);
    if (!root) throw new HttpError(404, "That thread isn't here.");
    conversationFor(st, at, root.roomId);
    return { at, root };
  }

  private savedMessage(ctx: Ctx) {
    const st = this.state;
    const at = inWorkspace(st, ctx);
    const m = st.messages.find((x) => x.id === ctx.params.messageId);
    if (!m || m.deleted) throw new HttpError(404, "That message isn't here.");
    conversationFor(st, at, m.roomId);
    return { at, m };
  }

  private remindAt(value: unknown): string | null {
    if (value === null || value === undefined || value === "") return null;
    const time = typeof value === "string" ? Date.parse(value) : NaN;
    if (!Number.isFinite(time)) throw new HttpError(400, "remindAt must be a time.");
    if (time <= Date.now()) throw new HttpError(400, "Pick a time that hasn't passed yet.");
    return new Date(time).toISOString();
  }

  private savedItem(at: InWorkspace, id: string) {
    return this.savedItems(at).find((s) => s.message.id === id) ?? null;
  }

  api(below: Router): Router {
    const r = new Layered(below);
    const st = () => this.state;

    r.on("GET", "/api/inbox/counts", (ctx) => this.counts(inWorkspace(st(), ctx)));

    r.on("GET", "/api/inbox", (ctx) => {
      const at = inWorkspace(st(), ctx);
      const filter = ctx.query.get("filter") || "all";
      if (!FILTERS.includes(filter)) throw new HttpError(400, "That isn't an Activity filter.");
      const limit = Math.min(100, Math.max(1, Number(ctx.query.get("limit")) || 50));
      const before = ctx.query.get("before");
      const all = this.items(at)
        .filter((i) => this.matches(i, filter))
        .filter((i) => !before || i.message.createdAt < before);
      const page = all.slice(0, limit);
      const saved = this.savedOf(at.me)!;
      const doneIds = setOf(this.x.savedMeta, at.me.id, () => new Map());
      return {
        items: page.map((i) => ({
          ...this.itemView(i),
          saved: saved.has(i.message.id) && !doneIds.get(i.message.id)?.doneAt,
        })),
        next: all.length > limit ? (page.at(-1)?.message.createdAt ?? null) : null,
      };
    });

    r.on("POST", "/api/inbox/read", (ctx) => {
      const at = inWorkspace(st(), ctx);
      const ids = field(ctx.body, "messageIds");
      if (!Array.isArray(ids)) throw new HttpError(400, "messageIds must be a list.");
      this.markRead(at, ids.map(String));
      return this.counts(at);
    });

    r.on("POST", "/api/inbox/unread", (ctx) => {
      const s = st();
      const at = inWorkspace(s, ctx);
      const m = s.messages.find((x) => x.id === text(ctx.body, "messageId"));
      if (!m) throw new HttpError(404, "That message isn't here.");
      const room = conversationFor(s, at, m.roomId);
      readIdsOf(s, at.me.id).delete(m.id);
      setOf(this.x.unread, at.me.id, () => new Set<string>()).add(m.id);
      if (m.parentId === null) {
        // The conversation reads as unread from this message on.
        const since = new Date(Date.parse(m.createdAt) - 1).toISOString();
        const later = s.messages.filter(
          (x) =>
            x.roomId === room.id &&
            x.parentId === null &&
            x.authorMemberId !== at.me.id &&
            x.createdAt > since,
        );
        const read = (room.reads[at.me.id] ??= { unread: 0, mentions: 0, lastReadAt: null });
        read.unread = Math.max(1, later.length);
        read.lastReadAt = since;
        this.realtime.sendTo(at.ws.id, [at.me.id], {
          type: "conversation.updated",
          conversation: conversationView(s, room, at.me),
        });
      }
      return this.counts(at);
    });

    r.on("POST", "/api/inbox/read-all", (ctx) => {
      const at = inWorkspace(st(), ctx);
      const filter = text(ctx.body, "filter") || "all";
      if (!FILTERS.includes(filter)) throw new HttpError(400, "That isn't an Activity filter.");
      if (filter === "threads") {
        const ids = this.threads(at).flatMap((t) =>
          st()
            .messages.filter((m) => m.parentId === t.root.id)
            .map((m) => m.id),
        );
        this.markRead(at, ids);
      } else {
        const ids = this.items(at)
          .filter((i) => i.unread && this.matches(i, filter))
          .map((i) => i.message.id);
        this.markRead(at, ids);
      }
      return this.counts(at);
    });

    r.on("GET", "/api/inbox/threads", (ctx) => {
      const at = inWorkspace(st(), ctx);
      const limit = Math.min(100, Math.max(1, Number(ctx.query.get("limit")) || 20));
      const before = ctx.query.get("before");
      const all = this.threads(at).filter((t) => !before || t.lastReplyAt < before);
      const page = all.slice(0, limit);
      return {
        threads: page,
        next: all.length > limit ? (page.at(-1)?.lastReplyAt ?? null) : null,
      };
    });

    r.on("GET", "/api/inbox/threads/:rootId", (ctx) => {
      const { at, root } = this.rootFor(ctx);
      return followOf(st(), at.me.id, root.id);
    });

    // {following} or {muted}; the other half stays as it was.
    r.on("PUT", "/api/inbox/threads/:rootId", (ctx) => {
      const { at, root } = this.rootFor(ctx);
      const current = followOf(st(), at.me.id, root.id);
      const following = field(ctx.body, "following");
      const muted = field(ctx.body, "muted");
      if (typeof following !== "boolean" && typeof muted !== "boolean") {
        throw new HttpError(400, "Send following or muted.");
      }
      const next = {
        following: typeof following === "boolean" ? following : current.following,
        muted: typeof muted === "boolean" ? muted : current.muted,
      };
      setFollow(st(), at.me.id, root.id, next);
      return next;
    });

    r.on("POST", "/api/inbox/threads/:rootId/read", (ctx) => {
      const { at, root } = this.rootFor(ctx);
      this.markRead(
        at,
        st()
          .messages.filter((m) => m.parentId === root.id)
          .map((m) => m.id),
      );
      return this.counts(at);
    });

    r.on("GET", "/api/inbox/threads/:rootId/unread", (ctx) => {
      const { at, root } = this.rootFor(ctx);
      const read = readIdsOf(st(), at.me.id);
      return {
        unreadIds: st()
          .messages.filter(
            (m) =>
              m.parentId === root.id &&
              !m.deleted &&
              m.authorMemberId !== at.me.id &&
              !read.has(m.id),
          )
          .sort((a, b) => a.createdAt.localeCompare(b.createdAt))
          .map((m) => m.id),
      };
    });

    r.on("GET", "/api/inbox/saved", (ctx) => {
      const at = inWorkspace(st(), ctx);
      const done = ctx.query.get("done") === "1";
      return { items: this.savedItems(at).filter((s) => (s.doneAt !== null) === done) };
    });

    r.on("GET", "/api/inbox/saved/ids", (ctx) => {
      const at = inWorkspace(st(), ctx);
      return {
        ids: this.savedItems(at)
          .filter((s) => !s.doneAt)
          .map((s) => s.message.id),
      };
    });

    r.on("PUT", "/api/inbox/saved/:messageId", (ctx) => {
      const { at, m } = this.savedMessage(ctx);
      const remindAt = this.remindAt(field(ctx.body, "remindAt"));
      this.savedOf(at.me)!.set(m.id, new Date().toISOString());
      setOf(this.x.savedMeta, at.me.id, () => new Map()).set(m.id, { doneAt: null, remindAt });
      return this.savedItem(at, m.id);
    });

    r.on("PATCH", "/api/inbox/saved/:messageId", (ctx) => {
      const { at, m } = this.savedMessage(ctx);
      if (!this.savedOf(at.me)!.has(m.id)) throw new HttpError(404, "That message isn't saved.");
      const meta = setOf(this.x.savedMeta, at.me.id, () => new Map());
      const info = meta.get(m.id) ?? { doneAt: null, remindAt: null };
      const done = field(ctx.body, "done");
      const hasRemind = !!ctx.body && typeof ctx.body === "object" && "remindAt" in ctx.body;
      if (typeof done !== "boolean" && !hasRemind) {
        throw new HttpError(400, "Send done or remindAt.");
      }
      if (typeof done === "boolean") info.doneAt = done ? new Date().toISOString() : null;
      if (hasRemind) info.remindAt = this.remindAt(field(ctx.body, "remindAt"));
      meta.set(m.id, info);
      return this.savedItem(at, m.id);
    });

    r.on("DELETE", "/api/inbox/saved/:messageId", (ctx) => {
      const at = inWorkspace(st(), ctx);
      this.savedOf(at.me)!.delete(ctx.params.messageId!);
      this.x.savedMeta.get(at.me.id)?.delete(ctx.params.messageId!);
      return {};
    });

    return r;
  }

  control(below: Router): Router {
    const r = new Layered(below);

    // {rootId, following?, muted?}: the follow state of a thread for everyone without their own.
    r.on("PUT", "/_control/live/follow", ({ body }) => {
      const rootId = text(body, "rootId");
      if (!rootId) throw new HttpError(400, "rootId is needed.");
      const next = {
        following: field(body, "following") === true,
        muted: field(body, "muted") === true,
      };
      this.x.followAll.set(rootId, next);
      return next;
    });

    // {email, rootId, following?, muted?}: one person's follow state of a thread.
    r.on("PUT", "/_control/inbox/follow", ({ body }) => {
      const s = this.state;
      const rootId = text(body, "rootId");
      const root = s.messages.find((m) => m.id === rootId);
      const user = s.users.find((u) => u.email === text(body, "email").toLowerCase());
      const room = root && s.conversations.find((c) => c.id === root.roomId);
      const me = s.members.find(
        (m) => m.userId === user?.id && m.workspaceId === room?.workspaceId,
      );
      if (!root || !me) throw new HttpError(404, "No such thread or person.");
      const next = {
        following: field(body, "following") !== false,
        muted: field(body, "muted") === true,
      };
      setFollow(s, me.id, rootId, next);
      return next;
    });

    return r;
  }
}
