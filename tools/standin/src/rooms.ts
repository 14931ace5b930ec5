// Rooms and direct messages as the rooms and people screens change them: create, browse, join,
// members and agents, archive and restore, move to another workspace, delete, pins as entries,
// direct messages and groups (archive, restore, delete).
// Every change tells each member how the conversation now looks to them; a private
// conversation's changes reach only its members.
import type { Controls } from "./control.ts";
import { HttpError, Layered, field, text, type Ctx, type Router } from "./http.ts";
import { messageExtras } from "./messages.ts";
import { pinEntry } from "./pins.ts";
import type { Realtime } from "./realtime.ts";
import { conversationFor, inWorkspace, type InWorkspace } from "./rest.ts";
import {
  addMessage,
  newId,
  type ConversationRec,
  type MemberRec,
  type MessageRec,
  type State,
  type WorkspaceRec,
} from "./state.ts";
import { conversationView, pinnedIn, seenBy, workspacesOf } from "./views.ts";

const ROOM_NAME = /^[a-z0-9][a-z0-9-]{0,39}$/;
const TOPIC_MAX = 80;
const SCOPES = ["recent", "all", "none"];
/** How many of the latest messages an agent brought in with "recent" may read. */
const RECENT = 20;
export const PALETTE = [
  "sage",
  "periwinkle",
  "lilac",
  "pink",
  "amber",
  "sky",
  "leaf",
  "coral",
  "green",
  "blue",
  "indigo",
  "violet",
  "rose",
  "red",
  "orange",
  "gold",
  "olive",
  "slate",
];
const ICON_KEY = /^[a-z0-9-]{1,40}$/;

const now = () => new Date().toISOString();

/** The name a room's delete confirmation has to hold: its own, with or without one "#". */
export function confirmsName(typed: unknown, name: string): boolean {
  if (typeof typed !== "string") return false;
  const trimmed = typed.trim();
  return (trimmed.startsWith("#") ? trimmed.slice(1) : trimmed) === name;
}

/** The first free room name in a workspace: `name`, else `name-2`, `name-3`… */
function freeName(state: State, workspaceId: string, name: string): string {
  const taken = (n: string) =>
    state.conversations.some(
      (c) => c.workspaceId === workspaceId && c.kind === "room" && c.name === n,
    );
  if (!taken(name)) return name;
  for (let i = 2; ; i++) {
    const next = `${name.slice(0, 37)}-${i}`;
    if (!taken(next)) return next;
  }
}

export class RoomsStandin {
  constructor(
    private readonly controls: Controls,
    private readonly realtime: Realtime,
  ) {}

  private get state(): State {
    return this.controls.state;
  }

  private view(c: ConversationRec, viewer: MemberRec) {
    return conversationView(this.state, c, viewer);
  }

  private memberById(id: string): MemberRec | undefined {
    return this.state.members.find((m) => m.id === id);
  }

  /** Tells each member and watcher how the conversation now looks to them. */
  private updated(c: ConversationRec): void {
    for (const id of new Set([...c.memberIds, ...c.observerIds])) {
      const viewer = this.memberById(id);
      if (!viewer || viewer.kind !== "human") continue;
      this.realtime.sendTo(c.workspaceId, [id], {
        type: "conversation.updated",
        conversation: this.view(c, viewer),
      });
    }
  }

  private removed(workspaceId: string, ids: readonly string[], conversationId: string): void {
    this.realtime.sendTo(workspaceId, ids, { type: "conversation.removed", conversationId });
  }

  private find(ctx: Ctx, id: string, kind: "room" | "dm") {
    const at = inWorkspace(this.state, ctx);
    const c = conversationFor(this.state, at, id);
    if (c.kind !== kind) {
      throw new HttpError(
        404,
        kind === "room" ? "That room isn't here." : "That conversation isn't here.",
      );
    }
    return { at, c };
  }

  /** A room the viewer may archive, move or delete: the creator's or an owner's, no purpose. */
  private managed(ctx: Ctx) {
    const found = this.find(ctx, ctx.params.roomId!, "room");
    const { at, c } = found;
    if (c.purpose) throw new HttpError(403, "This room can't be archived, moved or deleted.");
    if (c.createdBy !== at.me.id && at.me.role !== "owner") {
      throw new HttpError(403, "Only the room's creator or a workspace owner can do that.");
    }
    return found;
  }

  private people(at: InWorkspace, ids: unknown, kind: "human" | "agent"): MemberRec[] {
    if (ids === undefined || ids === null) return [];
    if (!Array.isArray(ids)) throw new HttpError(400, "Send the ids as a list.");
    return [...new Set(ids.map(String))].map((id) => {
      const m = this.state.members.find(
        (x) => x.id === id && x.workspaceId === at.ws.id && x.removedAt === null,
      );
      if (!m) throw new HttpError(404, "One of those isn't in this workspace.");
      if (m.kind !== kind) {
        throw new HttpError(
          400,
          kind === "human"
            ? `${m.displayName} isn't a person.`
            : `${m.displayName} isn't an agent.`,
        );
      }
      return m;
    });
  }

  /** Brings an agent into a private room or a direct message, posting the brief as the user's. */
  private bringIn(ctx: Ctx, c: ConversationRec, at: InWorkspace) {
    const st = this.state;
    if (c.kind === "room" && !c.private) {
      throw new HttpError(400, "Agents aren't added to public rooms: mention them instead.");
    }
    if (!c.memberIds.includes(at.me.id))
      throw new HttpError(403, "You're not in that conversation.");
    if (c.archivedAt) throw new HttpError(409, "This conversation is archived. Restore it first.");
    const agent = st.members.find(
      (m) =>
        m.id === text(ctx.body, "agentId") &&
        m.workspaceId === at.ws.id &&
        m.kind === "agent" &&
        m.removedAt === null &&
        seenBy(m, at.me.id),
    );
    if (!agent) throw new HttpError(404, "That agent isn't in this workspace.");
    const scope = text(ctx.body, "scope") || "recent";
    if (!SCOPES.includes(scope)) throw new HttpError(400, "Choose recent, all or none.");
    const main = st.messages
      .filter((m) => m.roomId === c.id && m.parentId === null)
      .sort((a, b) => a.createdAt.localeCompare(b.createdAt));
    const visibleFrom =
      scope === "all" ? null : scope === "none" ? now() : (main.at(-RECENT)?.createdAt ?? null);
    c.agents = [
      ...(c.agents ?? []).filter((a) => a.memberId !== agent.id),
      { memberId: agent.id, visibleFrom, addedBy: at.me.id },
    ];
    if (!c.memberIds.includes(agent.id)) c.memberIds.push(agent.id);
    const brief = text(ctx.body, "brief").trim();
    if (brief.length > 4000) throw new HttpError(400, "A brief is up to 4,000 characters.");
    if (brief) {
      const message = addMessage(st, c, at.me, brief, now());
      this.realtime.tell(c, { type: "message.created", message });
    }
    this.updated(c);
    return this.view(c, at.me);
  }

  /** Takes an agent out: whoever added it, the conversation's creator or an owner. */
  private takeOut(c: ConversationRec, at: InWorkspace, agentId: string) {
    const entry = (c.agents ?? []).find((a) => a.memberId === agentId);
    if (!entry && !c.memberIds.includes(agentId)) {
      throw new HttpError(404, "That agent isn't in this conversation.");
    }
    const agent = this.memberById(agentId);
    if (agent && agent.kind !== "agent") throw new HttpError(400, "That's not an agent.");
    const allowed =
      entry?.addedBy === at.me.id || c.createdBy === at.me.id || at.me.role === "owner";
    if (!allowed) {
      throw new HttpError(403, "Whoever added the agent, the creator or an owner can remove it.");
    }
    c.agents = (c.agents ?? []).filter((a) => a.memberId !== agentId);
    c.memberIds = c.memberIds.filter((id) => id !== agentId);
    this.updated(c);
    return this.view(c, at.me);
  }

  private deleteConversation(c: ConversationRec): void {
    const st = this.state;
    const readers = [...c.memberIds, ...c.observerIds];
    const gone = new Set(st.messages.filter((m) => m.roomId === c.id).map((m) => m.id));
    st.messages = st.messages.filter((m) => m.roomId !== c.id);
    for (const saved of messageExtras(st).saved.values()) for (const id of gone) saved.delete(id);
    st.conversations = st.conversations.filter((x) => x !== c);
    this.removed(c.workspaceId, readers, c.id);
  }

  api(below: Router): Router {
    const r = new Layered(below);
    this.roomRoutes(r);
    this.dmRoutes(r);
    return r;
  }

  private roomRoutes(r: Router): void {
    r.on("POST", "/api/rooms", (ctx) => {
      const st = this.state;
      const at = inWorkspace(st, ctx);
      const name = text(ctx.body, "name").trim();
      if (!name) throw new HttpError(400, "Give it a name.");
      if (name.endsWith("-")) throw new HttpError(400, "End it with a letter or number.");
      if (!ROOM_NAME.test(name))
        throw new HttpError(400, "Lowercase letters, numbers and dashes only.");
      const taken = st.conversations.some(
        (c) => c.workspaceId === at.ws.id && c.kind === "room" && c.name === name,
      );
      if (taken) throw new HttpError(409, `#${name} is taken. Try another.`);
      const topic = text(ctx.body, "topic").trim().replace(/\s+/g, " ");
      if (topic.length > TOPIC_MAX) throw new HttpError(400, "A topic is up to 80 characters.");
      const isPrivate = field(ctx.body, "private") === true;
      const people = this.people(at, field(ctx.body, "memberIds"), "human");
      const agents = isPrivate ? this.people(at, field(ctx.body, "agentIds"), "agent") : [];
      const created = now();
      const room: ConversationRec = {
        id: newId(st, "r"),
        workspaceId: at.ws.id,
        kind: "room",
        name,
        topic,
        icon: null,
        color: null,
        private: isPrivate,
        memberIds: [...new Set([at.me.id, ...people.map((m) => m.id), ...agents.map((a) => a.id)])],
        observerIds: [],
        archivedAt: null,
        createdBy: at.me.id,
        createdAt: created,
        autoJoin: false,
        reads: {},
        agents: agents.map((a) => ({ memberId: a.id, visibleFrom: null, addedBy: at.me.id })),
      };
      st.conversations.push(room);
      this.updated(room);
      return this.view(room, at.me);
    });

    r.on("GET", "/api/rooms/browse", (ctx) => {
      const st = this.state;
      const at = inWorkspace(st, ctx);
      return st.conversations
        .filter(
          (c) => c.workspaceId === at.ws.id && c.kind === "room" && !c.private && !c.archivedAt,
        )
        .sort((a, b) => (a.name ?? "").localeCompare(b.name ?? ""))
        .map((c) => ({
          id: c.id,
          name: c.name,
          topic: c.topic,
          memberCount: c.memberIds.filter((id) => this.memberById(id)?.kind === "human").length,
          joined: c.memberIds.includes(at.me.id),
        }));
    });

    r.on("POST", "/api/rooms/:roomId/join", (ctx) => {
      const { at, c } = this.find(ctx, ctx.params.roomId!, "room");
      // Private rooms the viewer isn't in were already answered "not here".
      if (c.archivedAt) throw new HttpError(409, "This room is archived.");
      if (!c.memberIds.includes(at.me.id)) {
        c.memberIds.push(at.me.id);
        this.updated(c);
      }
      return this.view(c, at.me);
    });

    r.on("POST", "/api/rooms/:roomId/leave", (ctx) => {
      const { at, c } = this.find(ctx, ctx.params.roomId!, "room");
      if (!c.memberIds.includes(at.me.id)) throw new HttpError(409, "You're not in that room.");
      c.memberIds = c.memberIds.filter((id) => id !== at.me.id);
      this.updated(c);
      this.removed(c.workspaceId, [at.me.id], c.id);
      return {};
    });

    r.on("DELETE", "/api/rooms/:roomId/members/:memberId", (ctx) => {
      const { at, c } = this.find(ctx, ctx.params.roomId!, "room");
      const id = ctx.params.memberId!;
      if (!c.memberIds.includes(at.me.id)) throw new HttpError(403, "You're not in that room.");
      if (id === at.me.id) throw new HttpError(400, "Leave the room instead.");
      if (c.createdBy !== at.me.id && at.me.role !== "owner") {
        throw new HttpError(403, "The room's creator or a workspace owner can remove people.");
      }
      const m = this.memberById(id);
      if (!m || !c.memberIds.includes(id)) throw new HttpError(404, "They aren't in this room.");
      if (m.kind === "agent") throw new HttpError(400, "Remove agents from the room's agents.");
      c.memberIds = c.memberIds.filter((x) => x !== id);
      this.updated(c);
      this.removed(c.workspaceId, [id], c.id);
      return this.view(c, at.me);
    });

    r.on("POST", "/api/rooms/:roomId/agents", (ctx) => {
      const { at, c } = this.find(ctx, ctx.params.roomId!, "room");
      return this.bringIn(ctx, c, at);
    });

    r.on("DELETE", "/api/rooms/:roomId/agents/:agentId", (ctx) => {
      const { at, c } = this.find(ctx, ctx.params.roomId!, "room");
      return this.takeOut(c, at, ctx.params.agentId!);
    });

    r.on("PATCH", "/api/rooms/:roomId", (ctx) => {
      const st = this.state;
      const { at, c } = this.find(ctx, ctx.params.roomId!, "room");
      if (!c.memberIds.includes(at.me.id)) throw new HttpError(403, "You're not in that room.");
      if (c.archivedAt) throw new HttpError(409, "This room is archived. Restore it first.");
      const name = field(ctx.body, "name");
      const topic = field(ctx.body, "topic");
      const icon = field(ctx.body, "icon");
      const color = field(ctx.body, "color");
      let nextName = c.name;
      if (typeof name === "string") {
        nextName = name.trim();
        if (!ROOM_NAME.test(nextName)) {
          throw new HttpError(400, "Lowercase letters, numbers and dashes only.");
        }
        const taken = st.conversations.some(
          (o) =>
            o !== c && o.workspaceId === c.workspaceId && o.kind === "room" && o.name === nextName,
        );
        if (taken) throw new HttpError(409, `#${nextName} is taken. Try another.`);
      }
      let nextTopic = c.topic;
      if (typeof topic === "string") {
        nextTopic = topic.trim().replace(/\s+/g, " ");
        if (nextTopic.length > TOPIC_MAX)
          throw new HttpError(400, "A topic is up to 80 characters.");
      }
      if (
        icon !== undefined &&
        icon !== null &&
        (typeof icon !== "string" || !ICON_KEY.test(icon))
      ) {
        throw new HttpError(400, "That isn't a room icon.");
      }
      if (color !== undefined && color !== null && !PALETTE.includes(String(color))) {
        throw new HttpError(400, "That isn't one of the room colours.");
      }
      c.name = nextName;
      c.topic = nextTopic;
      if (icon !== undefined) c.icon = icon === "hash" ? null : (icon as string | null);
      if (color !== undefined) c.color = color as string | null;
      this.updated(c);
      return this.view(c, at.me);
    });

    r.on("POST", "/api/rooms/:roomId/archive", (ctx) => {
      const { at, c } = this.managed(ctx);
      if (!c.archivedAt) {
        c.archivedAt = now();
        this.updated(c);
      }
      return this.view(c, at.me);
    });

    r.on("POST", "/api/rooms/:roomId/restore", (ctx) => {
      const { at, c } = this.managed(ctx);
      if (c.archivedAt) {
        c.archivedAt = null;
        this.updated(c);
      }
      return this.view(c, at.me);
    });

    r.on("POST", "/api/rooms/:roomId/move", (ctx) => {
      const { at, c } = this.managed(ctx);
      const targetId = text(ctx.body, "targetWorkspaceId");
      const target = workspacesOf(this.state, at.user).find((w) => w.id === targetId);
      if (!target) throw new HttpError(404, "You're not in that workspace.");
      if (target.id === at.ws.id) throw new HttpError(400, "Pick another workspace.");
      return this.move(c, at, target, field(ctx.body, "archiveOriginal") === true);
    });

    r.on("DELETE", "/api/rooms/:roomId", (ctx) => {
      const { c } = this.managed(ctx);
      if (!confirmsName(field(ctx.body, "confirmName"), c.name ?? "")) {
        throw new HttpError(400, `Type ${c.name} to confirm.`);
      }
      this.deleteConversation(c);
      return {};
    });

    r.on("GET", "/api/rooms/:roomId/pins", (ctx) => {
      const st = this.state;
      const c = conversationFor(st, inWorkspace(st, ctx), ctx.params.roomId!);
      return pinnedIn(st, c.id)
        .map((m) => pinEntry(st, m))
        .sort((a, b) => b.pinnedAt.localeCompare(a.pinnedAt));
    });
  }

  /** Copies a room into another workspace of the server, as the move result tells. */
  private move(
    c: ConversationRec,
    at: InWorkspace,
    target: WorkspaceRec,
    archiveOriginal: boolean,
  ) {
    const st = this.state;
    const there = (m: MemberRec | undefined) =>
      m?.userId
        ? st.members.find(
            (x) => x.workspaceId === target.id && x.userId === m.userId && x.removedAt === null,
          )
        : undefined;
    const mine = there(at.me)!;
    const people = c.memberIds
      .map((id) => there(this.memberById(id)))
      .filter((m): m is MemberRec => !!m);
    const copy: ConversationRec = {
      id: newId(st, "r"),
      workspaceId: target.id,
      kind: "room",
      name: freeName(st, target.id, c.name ?? "room"),
      topic: c.topic,
      icon: c.icon,
      color: c.color,
      private: c.private,
      memberIds: [...new Set([mine.id, ...people.map((m) => m.id)])],
      observerIds: [],
      archivedAt: null,
      createdBy: mine.id,
      createdAt: now(),
      autoJoin: false,
      reads: {},
      agents: [],
    };
    st.conversations.push(copy);
    const source = st.messages
      .filter((m) => m.roomId === c.id && !m.deleted)
      .sort((a, b) => a.createdAt.localeCompare(b.createdAt));
    const newIds = new Map<string, string>();
    const former = new Set<string>();
    let polls = 0;
    const savedCount = [...messageExtras(st).saved.values()].reduce(
      (n, saved) => n + source.filter((m) => saved.has(m.id)).length,
      0,
    );
    for (const m of source) {
      if (m.poll) polls += 1;
      const author = m.authorMemberId ? this.memberById(m.authorMemberId) : undefined;
      const authorThere = there(author);
      if (author && !authorThere) former.add(author.id);
      const id = newId(st, "msg");
      newIds.set(m.id, id);
      const moved: MessageRec = {
        ...structuredClone(m),
        id,
        roomId: copy.id,
        parentId: m.parentId ? (newIds.get(m.parentId) ?? null) : null,
        authorMemberId: authorThere?.id ?? null,
        replyAuthorIds: m.replyAuthorIds
          .map((x) => there(this.memberById(x))?.id)
          .filter((x): x is string => !!x),
        reactions: m.reactions
          .map((x) => ({
            emoji: x.emoji,
            memberIds: x.memberIds
              .map((y) => there(this.memberById(y))?.id)
              .filter((y): y is string => !!y),
          }))
          .filter((x) => x.memberIds.length > 0),
        ...(author && !authorThere
          ? {
              formerAuthor: {
                handle: author.handle,
                displayName: author.displayName,
                kind: author.kind,
              },
            }
          : {}),
      };
      delete moved.poll;
      st.messages.push(moved);
    }
    const agents = new Set([
      ...(c.agents ?? []).map((a) => a.memberId),
      ...c.memberIds.filter((id) => this.memberById(id)?.kind === "agent"),
    ]);
    const wasArchived = c.archivedAt !== null;
    if (archiveOriginal && !wasArchived) {
      c.archivedAt = now();
      this.updated(c);
    }
    this.updated(copy);
    return {
      room: { id: copy.id, name: copy.name },
      workspaceName: target.name,
      messages: source.length,
      formerAuthors: former.size,
      originalArchived: c.archivedAt !== null,
      skipped: {
        agents: [...agents].map((id) => this.memberById(id)?.displayName ?? "Removed agent"),
        runs: 0,
        automations: 0,
        apps: 0,
        polls,
        voiceCalls: 0,
        scheduledMessages: 0,
        savedMessages: savedCount,
      },
    };
  }

  private dmRoutes(r: Router): void {
    r.on("POST", "/api/dms", (ctx) => {
      const st = this.state;
      const at = inWorkspace(st, ctx);
      const ids = field(ctx.body, "memberIds");
      const others = this.people(
        at,
        Array.isArray(ids) ? ids.filter((id) => id !== at.me.id) : ids,
        "human",
      );
      if (!others.length) throw new HttpError(400, "Pick someone to message.");
      const wanted = new Set([at.me.id, ...others.map((m) => m.id)]);
      const found = st.conversations.find(
        (c) =>
          c.workspaceId === at.ws.id &&
          c.kind === "dm" &&
          !c.purpose &&
          !c.archivedAt &&
          c.memberIds.filter((id) => this.memberById(id)?.kind === "human").length ===
            wanted.size &&
          [...wanted].every((id) => c.memberIds.includes(id)),
      );
      if (found) return this.view(found, at.me);
      const dm: ConversationRec = {
        id: newId(st, "d"),
        workspaceId: at.ws.id,
        kind: "dm",
        topic: "",
        icon: null,
        color: null,
        private: true,
        memberIds: [...wanted],
        observerIds: [],
        archivedAt: null,
        createdBy: at.me.id,
        createdAt: now(),
        reads: {},
        agents: [],
      };
      st.conversations.push(dm);
      this.updated(dm);
      return this.view(dm, at.me);
    });

    r.on("GET", "/api/dms/archived", (ctx) => {
      const st = this.state;
      const at = inWorkspace(st, ctx);
      return st.conversations
        .filter(
          (c) =>
            c.workspaceId === at.ws.id &&
            c.kind === "dm" &&
            !c.purpose &&
            c.archivedAt !== null &&
            c.memberIds.includes(at.me.id),
        )
        .sort((a, b) => (b.archivedAt ?? "").localeCompare(a.archivedAt ?? ""))
        .map((c) => this.view(c, at.me));
    });

    /** A group conversation only its creator may archive, restore or delete. */
    const own = (ctx: Ctx) => {
      const found = this.find(ctx, ctx.params.dmId!, "dm");
      const { at, c } = found;
      if (!c.memberIds.includes(at.me.id))
        throw new HttpError(404, "That conversation isn't here.");
      if (c.purpose) throw new HttpError(403, "This conversation can't be archived or deleted.");
      if (c.createdBy !== at.me.id) {
        throw new HttpError(403, "Only whoever started this conversation can do that.");
      }
      return found;
    };

    r.on("POST", "/api/dms/:dmId/archive", (ctx) => {
      const { c } = own(ctx);
      if (!c.archivedAt) {
        c.archivedAt = now();
        this.updated(c);
      }
      return {};
    });

    r.on("POST", "/api/dms/:dmId/restore", (ctx) => {
      const { at, c } = own(ctx);
      if (c.archivedAt) {
        c.archivedAt = null;
        this.updated(c);
      }
      return this.view(c, at.me);
    });

    r.on("DELETE", "/api/dms/:dmId", (ctx) => {
      const { c } = own(ctx);
      this.deleteConversation(c);
      return {};
    });

    r.on("POST", "/api/dms/:dmId/agents", (ctx) => {
      const { at, c } = this.find(ctx, ctx.params.dmId!, "dm");
      return this.bringIn(ctx, c, at);
    });

    r.on("DELETE", "/api/dms/:dmId/agents/:agentId", (ctx) => {
      const { at, c } = this.find(ctx, ctx.params.dmId!, "dm");
      if (!c.memberIds.includes(at.me.id))
        throw new HttpError(403, "You're not in that conversation.");
      return this.takeOut(c, at, ctx.params.agentId!);
    });
  }

  control(below: Router): Router {
    const r = new Layered(below);
    const st = () => this.state;

    // {workspaceId?, roomName | roomId, createdBy?: email, autoJoin?}: a room's record fields
    // that only the server sets.
    r.on("PUT", "/_control/rooms/room", ({ body }) => {
      const s = st();
      const workspaceId = text(body, "workspaceId") || "w-atlas";
      const c = s.conversations.find(
        (x) =>
          x.workspaceId === workspaceId &&
          (x.id === text(body, "roomId") || (!!x.name && x.name === text(body, "roomName"))),
      );
      if (!c) throw new HttpError(404, "No such room in that workspace.");
      const email = text(body, "createdBy").toLowerCase();
      if (email) {
        const user = s.users.find((u) => u.email === email);
        const m = s.members.find((x) => x.workspaceId === workspaceId && x.userId === user?.id);
        if (!m) throw new HttpError(404, `No member ${email} there.`);
        c.createdBy = m.id;
      }
      const autoJoin = field(body, "autoJoin");
      if (typeof autoJoin === "boolean") c.autoJoin = autoJoin;
      this.updated(c);
      return { id: c.id, createdBy: c.createdBy, autoJoin: c.autoJoin === true };
    });

    return r;
  }
}
