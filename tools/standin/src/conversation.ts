// What a conversation view and its thread panel ask of the server beyond messages: notes from
// watchers, stepping in, the background switch, notifications, adding room members, and
// exports as signed Markdown downloads. Control hooks seed the conversations these need, bulk threads and typing.
import { createHmac, randomBytes, timingSafeEqual } from "node:crypto";
import type { Controls } from "./control.ts";
import { HttpError, Layered, RawReply, field, text, type Ctx, type Router } from "./http.ts";
import { readIdsOf } from "./inbox.ts";
import { serverAddress } from "./messages.ts";
import type { Realtime } from "./realtime.ts";
import { conversationFor, inWorkspace, type InWorkspace } from "./rest.ts";
import {
  addDm,
  addHuman,
  addMessage,
  addRoom,
  addUser,
  addWorkspace,
  handleFor,
  memberRecord,
  SEED_PASSWORD,
  type ConversationRec,
  type MemberRec,
  type MessageRec,
  type State,
  type WorkspaceRec,
} from "./state.ts";
import { conversationView } from "./views.ts";

const NOTE_MAX = 4000;
const NOTIFY = ["all", "mentions", "off"];
/** How long an export address works. */
const EXPORT_TTL_MS = 10 * 60_000;

const now = () => new Date().toISOString();

export class ConversationStandin {
  /** Signs export addresses; new each run, never written anywhere. */
  private readonly exportKey = randomBytes(32);

  constructor(
    private readonly controls: Controls,
    private readonly realtime: Realtime,
  ) {}

  private get state(): State {
    return this.controls.state;
  }

  /** Tells each member and watcher of a conversation how it now looks to them. */
  private updated(c: ConversationRec): void {
    for (const id of new Set([...c.memberIds, ...c.observerIds])) {
      const viewer = this.state.members.find((m) => m.id === id);
      if (!viewer) continue;
      this.realtime.sendTo(c.workspaceId, [id], {
        type: "conversation.updated",
        conversation: conversationView(this.state, c, viewer),
      });
    }
  }

  private room(ctx: Ctx): { at: InWorkspace; c: ConversationRec } {
    const at = inWorkspace(this.state, ctx);
    return { at, c: conversationFor(this.state, at, ctx.params.roomId!) };
  }

  /** A room the viewer is in and may change. */
  private ownRoom(ctx: Ctx) {
    const found = this.room(ctx);
    const { at, c } = found;
    if (c.kind !== "room") throw new HttpError(400, "That's not a room.");
    if (!c.memberIds.includes(at.me.id)) throw new HttpError(403, "You're not in that room.");
    if (c.archivedAt) throw new HttpError(409, "This room is archived. Restore it first.");
    return found;
  }

  private sign(query: string): string {
    return createHmac("sha256", this.exportKey).update(query).digest("base64url");
  }

  api(below: Router): Router {
    const r = new Layered(below);

    // ---- Watching conversations between agents ----

    r.on("POST", "/api/rooms/:roomId/notes", (ctx) => {
      const st = this.state;
      const { at, c } = this.room(ctx);
      if (!c.observerIds.includes(at.me.id) && !c.memberIds.includes(at.me.id)) {
        throw new HttpError(403, "You're not watching this conversation.");
      }
      if (c.archivedAt) throw new HttpError(409, "This conversation is archived.");
      const body = text(ctx.body, "body").trim();
      if (!body || body.length > NOTE_MAX) {
        throw new HttpError(400, "A note is 1 to 4,000 characters.");
      }
      const message = addMessage(st, c, at.me, body, now());
      message.observerNote = true;
      this.realtime.tell(c, { type: "message.created", message });
      return {};
    });

    r.on("POST", "/api/rooms/:roomId/step-in", (ctx) => {
      const { at, c } = this.room(ctx);
      if (c.archivedAt) throw new HttpError(409, "This conversation is archived.");
      if (!c.observerIds.includes(at.me.id) && !c.memberIds.includes(at.me.id)) {
        throw new HttpError(403, "You're not watching this conversation.");
      }
      c.observerIds = c.observerIds.filter((id) => id !== at.me.id);
      if (!c.memberIds.includes(at.me.id)) c.memberIds.push(at.me.id);
      this.updated(c);
      return conversationView(this.state, c, at.me);
    });

    r.on("PUT", "/api/rooms/:roomId/background", (ctx) => {
      const { at, c } = this.room(ctx);
      if (c.purpose !== "agent_chat") {
        throw new HttpError(400, "Only conversations between agents run in the background.");
      }
      const background = field(ctx.body, "background");
      if (typeof background !== "boolean")
        throw new HttpError(400, "background must be true or false.");
      c.background = background;
      this.updated(c);
      return conversationView(this.state, c, at.me);
    });

    r.on("PUT", "/api/rooms/:roomId/notify", (ctx) => {
      const { at, c } = this.room(ctx);
      if (!c.memberIds.includes(at.me.id))
        throw new HttpError(403, "You're not in that conversation.");
      const notify = text(ctx.body, "notify");
      if (!NOTIFY.includes(notify)) throw new HttpError(400, "Choose all, mentions or off.");
      c.notifyBy = { ...c.notifyBy, [at.me.id]: notify as "all" | "mentions" | "off" };
      const view = conversationView(this.state, c, at.me);
      this.realtime.sendTo(c.workspaceId, [at.me.id], {
        type: "conversation.updated",
        conversation: view,
      });
      return view;
    });

    // ---- Rooms ----

    r.on("POST", "/api/rooms/:roomId/members", (ctx) => {
      const st = this.state;
      const { at, c } = this.ownRoom(ctx);
      const ids = field(ctx.body, "memberIds");
      if (!Array.isArray(ids) || !ids.length) throw new HttpError(400, "Say who to add.");
      const people = ids.map((id) => {
        const m = st.members.find(
          (x) => x.id === id && x.workspaceId === at.ws.id && x.removedAt === null,
        );
        if (!m) throw new HttpError(404, "One of those people isn't in this workspace.");
        if (m.kind !== "human") {
          throw new HttpError(400, `${m.displayName} is an agent: bring agents in instead.`);
        }
        return m;
      });
      for (const m of people) if (!c.memberIds.includes(m.id)) c.memberIds.push(m.id);
      this.updated(c);
      return conversationView(this.state, c, at.me);
    });

    // ---- Export ----

    r.on("POST", "/api/rooms/:roomId/export", (ctx) => {
      const st = this.state;
      const { at, c } = this.room(ctx);
      const rootId = text(ctx.body, "threadRootId") || null;
      if (rootId && !st.messages.some((m) => m.id === rootId && m.roomId === c.id)) {
        throw new HttpError(404, "That thread isn't here.");
      }
      const sinceRaw = text(ctx.body, "since");
      const since = sinceRaw ? Date.parse(sinceRaw) : NaN;
      if (sinceRaw && !Number.isFinite(since)) throw new HttpError(400, "since must be a time.");
      const query = new URLSearchParams({
        room: c.id,
        viewer: at.me.id,
        expires: String(Date.now() + EXPORT_TTL_MS),
      });
      if (rootId) query.set("thread", rootId);
      if (sinceRaw) query.set("since", new Date(since).toISOString());
      query.set("sig", this.sign(query.toString()));
      const { messages, filename } = this.exportOf(c, rootId, sinceRaw ? since : null);
      return {
        url: `${serverAddress(ctx)}/api/exports/download?${query.toString()}`,
        messages: messages.length,
        filename,
      };
    });

    // The download itself: no token (a browser opens it), so the address is signed and expires.
    r.on("GET", "/api/exports/download", (ctx) => {
      const st = this.state;
      const q = new URLSearchParams(ctx.query);
      const sig = q.get("sig") ?? "";
      q.delete("sig");
      const good = Buffer.from(this.sign(q.toString()));
      const given = Buffer.from(sig);
      if (given.length !== good.length || !timingSafeEqual(given, good)) {
        throw new HttpError(403, "That download link isn't valid.");
      }
      if (Number(q.get("expires")) < Date.now()) {
        throw new HttpError(410, "That download link has expired. Export again.");
      }
      const c = st.conversations.find((x) => x.id === q.get("room"));
      const viewer = q.get("viewer") ?? "";
      const allowed =
        c &&
        (c.memberIds.includes(viewer) ||
          c.observerIds.includes(viewer) ||
          (c.kind === "room" && !c.private));
      if (!c || !allowed) throw new HttpError(404, "That conversation isn't here.");
      const since = q.get("since");
      const { markdown, filename } = this.exportOf(
        c,
        q.get("thread"),
        since ? Date.parse(since) : null,
      );
      return new RawReply("text/markdown; charset=utf-8", Buffer.from(markdown), {
        "Content-Disposition": `attachment; filename="${filename}"`,
      });
    });

    return r;
  }

  private exportOf(c: ConversationRec, rootId: string | null, since: number | null) {
    const st = this.state;
    const messages = st.messages
      .filter((m) =>
        rootId ? m.id === rootId || m.parentId === rootId : m.roomId === c.id && !m.parentId,
      )
      .filter((m) => !m.deleted && (since === null || Date.parse(m.createdAt) >= since))
      .sort((a, b) => a.createdAt.localeCompare(b.createdAt));
    const place = c.kind === "room" ? (c.name ?? "room") : "conversation";
    const day = now().slice(0, 10);
    const filename = `${place}${rootId ? "-thread" : ""}-${day}.md`;
    const name = (m: MessageRec) =>
      st.members.find((x) => x.id === m.authorMemberId)?.displayName ?? m.bot?.name ?? "Someone";
    const title = c.kind === "room" ? `#${c.name}` : "Conversation";
    const markdown = [
      `# ${title}${rootId ? " · thread" : ""}`,
      ...messages.map((m) => `**${name(m)}** · ${m.createdAt}\n\n${m.body}`),
    ].join("\n\n");
    return { messages, filename, markdown: `${markdown}\n` };
  }

  control(below: Router): Router {
    const r = new Layered(below);
    const st = () => this.state;

    // {roomId or roomName, workspaceId?, count, unread?, rootId?}: a thread of `count` replies
    // (on a new root unless one is given); the last `unread` are unread for everyone.
    r.on("POST", "/_control/conversation/thread", ({ body }) => {
      const workspaceId = text(body, "workspaceId") || "w-atlas";
      const room = st().conversations.find(
        (c) =>
          c.workspaceId === workspaceId &&
          (c.id === text(body, "roomId") || (!!c.name && c.name === text(body, "roomName"))),
      );
      if (!room) throw new HttpError(404, "No such room in that workspace.");
      const count = Number(field(body, "count"));
      if (!Number.isInteger(count) || count < 0 || count > 5_000) {
        throw new HttpError(400, "count must be a whole number from 0 to 5,000.");
      }
      const unread = Math.max(0, Math.min(count, Number(field(body, "unread")) || 0));
      const people = st().members.filter(
        (m) => room.memberIds.includes(m.id) && m.kind === "human" && m.removedAt === null,
      );
      if (!people.length) throw new HttpError(400, "Nobody in that room can write.");
      const start = Date.now() - (count + 2) * 60_000;
      let root = st().messages.find((m) => m.id === text(body, "rootId") && m.roomId === room.id);
      const reads = structuredClone(room.reads);
      if (!root) {
        root = addMessage(
          st(),
          room,
          people[0]!,
          text(body, "body") || "Thread starter: what do we ship this week?",
          new Date(start).toISOString(),
        );
      }
      const replies: MessageRec[] = [];
      for (let i = 0; i < count; i++) {
        const author = people[(i + 1) % people.length]!;
        const at = new Date(start + (i + 1) * 60_000).toISOString();
        replies.push(addMessage(st(), room, author, `Reply ${i + 1} in the thread.`, at, root.id));
      }
      room.reads = reads;
      root.replyCount += replies.length;
      root.lastReplyAt = replies.at(-1)?.createdAt ?? root.lastReplyAt;
      const authors: string[] = [];
      for (const m of [...replies].reverse()) {
        if (m.authorMemberId && !authors.includes(m.authorMemberId)) authors.push(m.authorMemberId);
      }
      root.replyAuthorIds = [...new Set([...authors, ...root.replyAuthorIds])].slice(0, 3);
      const readUpTo = replies.slice(0, replies.length - unread);
      for (const m of room.memberIds) {
        const set = readIdsOf(this.state, m);
        for (const reply of readUpTo) set.add(reply.id);
      }
      this.realtime.tell(room, { type: "message.updated", message: root });
      return {
        roomId: room.id,
        rootId: root.id,
        replyIds: replies.map((m) => m.id),
        firstUnreadId: replies[replies.length - unread]?.id ?? null,
      };
    });

    // {email or memberId, roomId or roomName, parentId?, typing?}: that person types (or stops).
    r.on("POST", "/_control/conversation/typing", ({ body }) => {
      const workspaceId = text(body, "workspaceId") || "w-atlas";
      const user = st().users.find((u) => u.email === text(body, "email").toLowerCase());
      const member = st().members.find(
        (m) =>
          m.workspaceId === workspaceId &&
          (m.id === text(body, "memberId") || (!!user && m.userId === user.id)),
      );
      const room = st().conversations.find(
        (c) =>
          c.workspaceId === workspaceId &&
          (c.id === text(body, "roomId") || (!!c.name && c.name === text(body, "roomName"))),
      );
      if (!member || !room) throw new HttpError(404, "No such member or room.");
      const sent = this.realtime.tell(room, {
        type: "conversation.typing",
        roomId: room.id,
        parentId: text(body, "parentId") || null,
        memberId: member.id,
        typing: field(body, "typing") !== false,
      });
      return { sent };
    });

    // The conversations the conversation view is tried against; answers their ids by name.
    r.on("POST", "/_control/conversation/seed", () => seedConversations(st()));

    // {memberId or email, unreadIds?: [] | readIds?: []}: a viewer's read thread replies.
    r.on("GET", "/_control/conversation/thread-read/:memberId", (ctx) => [
      ...readIdsOf(this.state, ctx.params.memberId!),
    ]);

    return r;
  }
}

export interface ConversationSeed {
  /** Conversation ids by their seed name. */
  ids: Record<string, string>;
  /** Member ids of the people and agents the seed added, by handle. */
  members: Record<string, string>;
  /** The workspace without agents. */
  emptyWorkspaceId: string;
}

/**
 * Adds to Atlas: a room of 25 people, a room of two people and an agent, private, archived
 * and empty rooms, groups of three and twelve, relay conversations (one relay deleted), a
 * conversation between agents that Mira only watches, a room with an answering agent; and a
 * workspace without agents (Cedar) where Mira and Tomás are.
 */
export function seedConversations(st: State): ConversationSeed {
  const atlas = st.workspaces.find((w) => w.id === "w-atlas")!;
  const member = (name: string) =>
    st.members.find((m) => m.workspaceId === atlas.id && m.displayName === name)!;
  const mira = member("Mira Okafor");
  const tomas = member("Tomás Berg");
  const nelka = member("Nelka Dev");
  const scout = member("Scout");
  const quill = member("Quill");
  const minute = (n: number) => new Date(Date.now() - n * 60_000).toISOString();

  const crowd: MemberRec[] = [];
  const FIRST = ["Ada", "Bo", "Cyra", "Dov", "Eun", "Fola", "Gus", "Hana", "Ivo", "Jun", "Kai"];
  const LAST = ["Lind", "Moss", "Nakamura", "Osei", "Pike"];
  for (let i = 0; crowd.length < 22; i++) {
    const name = `${FIRST[i % FIRST.length]} ${LAST[Math.floor(i / FIRST.length) % LAST.length]}`;
    const email = `${name.toLowerCase().replace(/\s+/g, ".")}@example.com`;
    const user = st.users.find((u) => u.email === email) ?? addUser(st, name, email, SEED_PASSWORD);
    crowd.push(addHuman(st, atlas, user, "member"));
  }
  const ids: Record<string, string> = {};

  const big = addRoom(st, atlas, "town-hall", [mira, tomas, nelka, ...crowd], mira);
  big.topic = "Everyone, all at once";
  addMessage(st, big, tomas, "Town hall notes go here.", minute(90));
  ids["town-hall"] = big.id;

  const pair = addRoom(st, atlas, "pairing", [mira, nelka, scout], mira);
  addMessage(st, pair, nelka, "Pairing on the importer today.", minute(80));
  ids.pairing = pair.id;

  const secret = addRoom(st, atlas, "secret-plans", [mira, tomas], mira, true);
  secret.topic = "Only for the two of us.";
  addMessage(st, secret, tomas, "The offsite is in Lisbon.", minute(70));
  ids["secret-plans"] = secret.id;

  const old = addRoom(st, atlas, "old-launch", [mira, tomas, nelka], tomas);
  addMessage(st, old, tomas, "Launch done, archiving this.", minute(600));
  old.archivedAt = minute(500);
  ids["old-launch"] = old.id;

  const empty = addRoom(st, atlas, "quiet-corner", [mira, nelka], mira);
  empty.topic = "Somewhere to think.";
  ids["quiet-corner"] = empty.id;

  const emptyPrivate = addRoom(st, atlas, "hideout", [mira, tomas], mira, true);
  ids.hideout = emptyPrivate.id;

  const three = addDm(st, atlas, [mira, tomas, nelka]);
  addMessage(st, three, nelka, "Three of us, finally.", minute(60));
  ids["group-three"] = three.id;

  const twelve = addDm(st, atlas, [mira, tomas, nelka, ...crowd.slice(0, 9)]);
  addMessage(st, twelve, crowd[0]!, "Twelve of us here.", minute(55));
  ids["group-twelve"] = twelve.id;

  const emptyDm = addDm(st, atlas, [mira, nelka]);
  ids["dm-nelka"] = emptyDm.id;

  const relay = (name: string, deleted: boolean) => {
    const m = memberRecord(st, {
      workspaceId: atlas.id,
      kind: "relay",
      displayName: name,
      handle: handleFor(st, atlas.id, name),
      role: "relay",
      removedAt: deleted ? minute(30) : null,
    });
    st.members.push(m);
    const dm = addDm(st, atlas, [mira, m]);
    dm.purpose = "relay_dm";
    dm.relay = deleted ? null : { id: m.id, name, handle: m.handle, kind: "webhook" };
    return dm;
  };
  ids["relay-ledger"] = relay("Ledger", false).id;
  ids["relay-gone"] = relay("Beacon", true).id;

  const chat = addDm(st, atlas, [scout, quill]);
  chat.purpose = "agent_chat";
  chat.observerIds = [mira.id];
  chat.agents = [
    { memberId: scout.id, visibleFrom: null, addedBy: mira.id },
    { memberId: quill.id, visibleFrom: null, addedBy: mira.id },
  ];
  chat.background = false;
  addMessage(st, chat, scout, "Quill, can you check the migration plan?", minute(20));
  addMessage(st, chat, quill, "On it: two tables need a backfill first.", minute(19));
  ids["agent-chat"] = chat.id;

  // Quill started this one, so it reads "Quill and Scout" and the two stay apart in the sidebar.
  const emptyChat = addDm(st, atlas, [quill, scout]);
  emptyChat.purpose = "agent_chat";
  emptyChat.observerIds = [mira.id];
  emptyChat.agents = [...chat.agents].reverse().map((a) => ({ ...a }));
  ids["agent-chat-empty"] = emptyChat.id;

  const help = addRoom(st, atlas, "helpdesk", [mira, tomas, nelka, scout], tomas);
  help.answerAgentId = scout.id;
  help.topic = "Ask anything; Scout answers.";
  addMessage(st, help, tomas, "Scout answers here when nobody is mentioned.", minute(40));
  ids.helpdesk = help.id;

  const cedar: WorkspaceRec = addWorkspace(st, "Cedar", "w-cedar");
  const cMira = addHuman(
    st,
    cedar,
    st.users.find((u) => u.id === mira.userId)!,
    "owner",
  );
  addHuman(
    st,
    cedar,
    st.users.find((u) => u.id === tomas.userId)!,
    "member",
  );
  const cGeneral = addRoom(st, cedar, "general", [cMira], cMira);
  ids["cedar-general"] = cGeneral.id;

  return {
    ids,
    members: Object.fromEntries(
      st.members.filter((m) => m.workspaceId === atlas.id).map((m) => [m.handle, m.id]),
    ),
    emptyWorkspaceId: cedar.id,
  };
}
