// Messages as the client acts on them: editing, deleting within the workspace's window, pins,
// reactions, notes to self, knowledge proposals, relays' message actions, custom emoji, polls,
// message blocks, the Activity calls a message menu makes, and link previews from fixtures.
// Control hooks seed big rooms and a showcase, queue what relays and blocks answer, and push
// the answers that arrive later.
import type { Controls } from "./control.ts";
import {
  FormBody,
  HttpError,
  Layered,
  RawReply,
  field,
  text,
  type Ctx,
  type Router,
} from "./http.ts";
import { namedPicture } from "./pictures.ts";
import { recordPin } from "./pins.ts";
import type { Realtime } from "./realtime.ts";
import { conversationFor, inWorkspace, type InWorkspace } from "./rest.ts";
import { bulkMessages, buildShowcase, previewFixture } from "./showcase.ts";
import {
  addMessage,
  honoursRoomMention,
  newId,
  roomsIn,
  type ConversationRec,
  type MemberRec,
  type MessageRec,
  type State,
  type WorkspaceRec,
} from "./state.ts";
import { capabilities, conversationView, workspaceView } from "./views.ts";

type Rec = Record<string, unknown>;

export interface EmojiRec {
  id: string;
  workspaceId: string;
  name: string;
  createdBy: string | null;
  createdAt: string;
  contentType: string;
  data: Buffer;
}

export interface MessageExtras {
  emoji: EmojiRec[];
  /** Poll message id → option id → member ids, in voting order (kept here: polls may be anonymous). */
  ballots: Map<string, Map<string, string[]>>;
  /** "{message id}/{block id}" → member id → chosen option indexes, for anonymous block polls. */
  blockBallots: Map<string, Map<string, number[]>>;
  /** "{message id}/{block id}" → member id → survey values. */
  surveys: Map<string, Map<string, unknown>>;
  /** Member id → message id → when it was saved. */
  saved: Map<string, Map<string, string>>;
  /** Room id (or "*" for every room) → the relays' actions offered there. */
  actions: Map<string, Rec[]>;
  /** What relays and blocks answer next, in order; an empty queue answers {}. */
  queues: { relay: Rec[]; block: Rec[] };
  /** Every action, change and submit the client sent, for tests to read. */
  calls: Rec[];
  /** File id → the stand-in picture it serves. */
  files: Map<string, string>;
  proposals: { id: string; messageId: string; memberId: string }[];
}

const extrasByState = new WeakMap<State, MessageExtras>();

export function messageExtras(state: State): MessageExtras {
  let x = extrasByState.get(state);
  if (!x) {
    x = {
      emoji: [],
      ballots: new Map(),
      blockBallots: new Map(),
      surveys: new Map(),
      saved: new Map(),
      actions: new Map(),
      queues: { relay: [], block: [] },
      calls: [],
      files: new Map(),
      proposals: [],
    };
    extrasByState.set(state, x);
  }
  return x;
}

const isRec = (v: unknown): v is Rec => !!v && typeof v === "object" && !Array.isArray(v);
const now = () => new Date().toISOString();

const BODY_MAX = 4000;
const EMOJI_NAME = /^[a-z0-9_-]{2,32}$/;
const EMOJI_TYPES = ["image/png", "image/gif", "image/webp", "image/jpeg"];
const EMOJI_MAX_BYTES = 262_144;
const POLL_QUESTION_MAX = 300;
const POLL_ANSWER_MAX = 100;
const POLL_START_MAX = 10;
const POLL_OPTIONS_MAX = 20;
const RSVP = ["going", "maybe", "no"];

/** The address the client reached this server at, for absolute file and picture addresses. */
export function serverAddress(ctx: Ctx): string {
  const host = ctx.req.headers.host;
  if (host && /^[A-Za-z0-9.-]+(:\d{1,5})?$/.test(host)) return `http://${host}`;
  return `http://127.0.0.1:${ctx.req.socket.localPort ?? 80}`;
}

/** A message whose author can't edit or delete it from its row. */
function special(m: MessageRec): boolean {
  return !!(
    m.poll ||
    m.huddle ||
    m.bot ||
    m.command ||
    m.card ||
    m.blocks?.length ||
    m.ask ||
    m.standIn ||
    m.app ||
    m.postedFor
  );
}

function hasFeature(ws: WorkspaceRec, feature: string): boolean {
  return ws.features.includes(feature);
}

function needFeature(ws: WorkspaceRec, feature: string, what: string): void {
  if (!hasFeature(ws, feature))
    throw new HttpError(403, `${what} isn't turned on in this workspace.`);
}

/** A block's address: its own id, else its place ("b2", "b3.1.0" in columns, "b4.2" in details). */
export function findBlock(blocks: unknown, id: string): Rec | null {
  const walk = (list: unknown, prefix: string | null): Rec | null => {
    if (!Array.isArray(list)) return null;
    for (const [index, block] of list.entries()) {
      if (!isRec(block)) continue;
      const address =
        typeof block.block_id === "string" && block.block_id
          ? block.block_id
          : prefix === null
            ? `b${index}`
            : `${prefix}.${index}`;
      if (address === id) return block;
      if (block.type === "columns" && Array.isArray(block.columns)) {
        for (const [c, column] of block.columns.entries()) {
          const found = isRec(column) ? walk(column.blocks, `${address}.${c}`) : null;
          if (found) return found;
        }
      }
      if (block.type === "details") {
        const found = walk(block.blocks, address);
        if (found) return found;
      }
    }
    return null;
  };
  return walk(blocks, null);
}

/** The element with an action id inside a block (its row, accessory or fields). */
function findElement(block: Rec, actionId: string): Rec | null {
  const candidates = [
    ...(Array.isArray(block.elements) ? block.elements : []),
    ...(Array.isArray(block.fields) ? block.fields : []),
    block.accessory,
  ];
  return (candidates.find((e) => isRec(e) && e.action_id === actionId) as Rec | undefined) ?? null;
}

export class MessagesStandin {
  constructor(
    private readonly controls: Controls,
    private readonly realtime: Realtime,
  ) {}

  private get state(): State {
    return this.controls.state;
  }

  private get x(): MessageExtras {
    return messageExtras(this.state);
  }

  /** Sends an event about a conversation to those who may see it. */
  private tell(room: ConversationRec, event: Rec): number {
    return this.realtime.tell(room, event);
  }

  private updated(room: ConversationRec, m: MessageRec): void {
    this.tell(room, { type: "message.updated", message: m });
  }

  /** The message a request names, in a conversation the viewer may see. */
  private message(ctx: Ctx, id = ctx.params.messageId!) {
    const st = this.state;
    const at = inWorkspace(st, ctx);
    const m = st.messages.find((x) => x.id === id);
    if (!m) throw new HttpError(404, "That message isn't here.");
    const room = conversationFor(st, at, m.roomId);
    return { at, m, room };
  }

  private watching(room: ConversationRec, me: MemberRec): boolean {
    return room.observerIds.includes(me.id) && !room.memberIds.includes(me.id);
  }

  api(below: Router): Router {
    const r = new Layered(below);
    this.messageRoutes(r);
    this.actionRoutes(r);
    this.emojiRoutes(r);
    this.pollRoutes(r);
    this.blockRoutes(r);

    r.on("GET", "/api/link-preview", (ctx) => {
      const at = inWorkspace(this.state, ctx);
      needFeature(at.ws, "link-previews", "Link previews");
      const preview = previewFixture(ctx.query.get("url") ?? "", serverAddress(ctx));
      if (!preview) throw new HttpError(404, "There's no preview for that address.");
      return { preview };
    });

    // Stand-in pictures: image tags can't send a token, so these are open like signed links.
    r.on("GET", "/api/files/:fileId/content", (ctx) => {
      const name = this.x.files.get(ctx.params.fileId!);
      const data = name ? namedPicture(name) : null;
      if (!data) throw new HttpError(404, "That file isn't here.");
      return new RawReply("image/png", data);
    });
    r.on("GET", "/api/previews/:name", (ctx) => {
      const data = namedPicture(ctx.params.name!);
      if (!data) throw new HttpError(404, "That picture isn't here.");
      return new RawReply("image/png", data);
    });
    return r;
  }

  private messageRoutes(r: Router): void {
    r.on("PATCH", "/api/messages/:messageId", (ctx) => {
      const { at, m, room } = this.message(ctx);
      if (m.authorMemberId !== at.me.id) {
        throw new HttpError(403, "You can only edit your own messages.");
      }
      needFeature(at.ws, "message-edit", "Editing messages");
      if (m.deleted) throw new HttpError(409, "That message was deleted.");
      if (m.kind !== "message" || special(m)) {
        throw new HttpError(400, "This message can't be edited.");
      }
      if (room.archivedAt) throw new HttpError(409, "This conversation is archived.");
      const body = text(ctx.body, "body").trim();
      if (!body || body.length > BODY_MAX) {
        throw new HttpError(400, "A message is 1 to 4,000 characters.");
      }
      if (body !== m.body) {
        m.body = body;
        m.editedAt = now();
        m.rooms = roomsIn(this.state, room.workspaceId, body, at.me.id);
        m.roomMention = honoursRoomMention(at.ws, body);
        this.updated(room, m);
      }
      return m;
    });

    r.on("DELETE", "/api/messages/:messageId", (ctx) => {
      const st = this.state;
      const { at, m, room } = this.message(ctx);
      if (m.authorMemberId !== at.me.id) {
        throw new HttpError(403, "You can only delete your own messages.");
      }
      needFeature(at.ws, "message-delete", "Deleting messages");
      const minutes = Number(capabilities(st, at.ws).messageDeleteMinutes) || 0;
      if (minutes <= 0) throw new HttpError(403, "Deleting messages is off in this workspace.");
      if (m.deleted) throw new HttpError(409, "That message was already deleted.");
      if (m.kind !== "message" || special(m)) {
        throw new HttpError(400, "This message can't be deleted.");
      }
      if (room.archivedAt) throw new HttpError(409, "This conversation is archived.");
      if (Date.now() - Date.parse(m.createdAt) >= minutes * 60_000) {
        throw new HttpError(
          403,
          `Messages can only be deleted in the first ${minutes} minute${minutes === 1 ? "" : "s"}.`,
        );
      }
      this.remove(room, m);
      return {};
    });

    const pin = (pinned: boolean) => (ctx: Ctx) => {
      const { at, m, room } = this.message(ctx);
      if (this.watching(room, at.me)) {
        throw new HttpError(403, "You're watching this conversation, so you can't pin here.");
      }
      if (m.deleted) throw new HttpError(409, "That message was deleted.");
      if (m.pinned !== pinned) {
        m.pinned = pinned;
        recordPin(this.state, m.id, at.me.id, pinned);
        this.tell(room, { type: "pin.changed", roomId: room.id, messageId: m.id, pinned });
      }
      return {};
    };
    r.on("POST", "/api/messages/:messageId/pin", pin(true));
    r.on("DELETE", "/api/messages/:messageId/pin", pin(false));

    r.on("POST", "/api/messages/:messageId/reactions", (ctx) => {
      const { at, m, room } = this.message(ctx);
      const emoji = text(ctx.body, "emoji").trim();
      if (!emoji || emoji.length > 64) throw new HttpError(400, "Pick an emoji to react with.");
      if (emoji.startsWith(":") && !/^:[a-z0-9_-]{2,32}:$/.test(emoji)) {
        throw new HttpError(400, "That isn't an emoji this workspace knows.");
      }
      if (this.watching(room, at.me)) {
        throw new HttpError(403, "You're watching this conversation, so you can't react here.");
      }
      if (m.deleted) throw new HttpError(409, "That message was deleted.");
      const reaction = m.reactions.find((x) => x.emoji === emoji);
      if (!reaction) {
        m.reactions.push({ emoji, memberIds: [at.me.id] });
      } else if (reaction.memberIds.includes(at.me.id)) {
        reaction.memberIds = reaction.memberIds.filter((id) => id !== at.me.id);
        if (!reaction.memberIds.length && !reaction.relays?.length) {
          m.reactions = m.reactions.filter((x) => x !== reaction);
        }
      } else {
        reaction.memberIds.push(at.me.id);
      }
      this.updated(room, m);
      return {};
    });

    r.on("POST", "/api/me/notes", (ctx) => {
      const at = inWorkspace(this.state, ctx);
      needFeature(at.ws, "notes", "Notes to self");
      return conversationView(this.state, this.notesOf(at), at.me);
    });

    r.on("POST", "/api/messages/:messageId/save-to-notes", (ctx) => {
      const st = this.state;
      const { at, m, room } = this.message(ctx);
      needFeature(at.ws, "notes", "Notes to self");
      if (m.kind !== "message") throw new HttpError(400, "Only messages can be sent to yourself.");
      if (m.deleted) throw new HttpError(409, "That message was deleted.");
      const notes = this.notesOf(at);
      if (notes.id === room.id) throw new HttpError(400, "That message is already in your notes.");
      const author = st.members.find((x) => x.id === m.authorMemberId);
      const copy = addMessage(st, notes, at.me, m.body, now());
      copy.attachments = [...m.attachments];
      copy.savedFrom = {
        roomId: room.id,
        messageId: m.id,
        roomName: room.name ?? "",
        authorName: author?.displayName ?? m.bot?.name ?? m.formerAuthor?.displayName ?? "",
      };
      this.tell(notes, { type: "message.created", message: copy });
      return {};
    });

    r.on("POST", "/api/messages/:messageId/knowledge", (ctx) => {
      const { at, m, room } = this.message(ctx);
      needFeature(at.ws, "message-actions", "Message actions");
      needFeature(at.ws, "knowledge", "Knowledge");
      if (room.kind !== "room" || room.private || room.archivedAt || room.purpose) {
        throw new HttpError(400, "Only messages in open rooms can become knowledge.");
      }
      if (!m.body.trim() || m.deleted) {
        throw new HttpError(400, "There's nothing in that message to save.");
      }
      const proposal = { id: newId(this.state, "kp"), messageId: m.id, memberId: at.me.id };
      this.x.proposals.push(proposal);
      return { proposalId: proposal.id };
    });
  }

  /** Deletes a message: a thread root with replies stays as "Message deleted". */
  private remove(room: ConversationRec, m: MessageRec): void {
    const st = this.state;
    for (const saved of this.x.saved.values()) saved.delete(m.id);
    if (m.parentId === null && m.replyCount > 0) {
      Object.assign(m, { deleted: true, body: "", attachments: [], reactions: [], pinned: false });
      this.updated(room, m);
      return;
    }
    st.messages = st.messages.filter((x) => x !== m);
    this.tell(room, {
      type: "message.deleted",
      messageId: m.id,
      roomId: room.id,
      parentId: m.parentId,
      authorMemberId: m.authorMemberId,
      createdAt: m.createdAt,
    });
    const parent = m.parentId ? st.messages.find((x) => x.id === m.parentId) : undefined;
    if (!parent) return;
    const replies = st.messages
      .filter((x) => x.parentId === parent.id)
      .sort((a, b) => a.createdAt.localeCompare(b.createdAt));
    parent.replyCount = replies.length;
    parent.lastReplyAt = replies.at(-1)?.createdAt ?? null;
    const authors: string[] = [];
    for (const reply of [...replies].reverse()) {
      const id = reply.authorMemberId;
      if (id && !authors.includes(id)) authors.push(id);
    }
    parent.replyAuthorIds = authors.slice(0, 3);
    // A deleted root whose last reply went is gone for good.
    if (parent.deleted && parent.replyCount === 0) this.remove(room, parent);
    else this.updated(room, parent);
  }

  /** The viewer's notes conversation, made (and announced to them) the first time. */
  private notesOf(at: InWorkspace): ConversationRec {
    const st = this.state;
    const found = st.conversations.find(
      (c) => c.workspaceId === at.ws.id && c.purpose === "notes" && c.memberIds[0] === at.me.id,
    );
    if (found) return found;
    const notes: ConversationRec = {
      id: newId(st, "d"),
      workspaceId: at.ws.id,
      kind: "dm",
      purpose: "notes",
      topic: "",
      icon: null,
      color: null,
      private: true,
      memberIds: [at.me.id],
      observerIds: [],
      archivedAt: null,
      createdBy: at.me.id,
      reads: {},
    };
    st.conversations.push(notes);
    this.realtime.sendTo(at.ws.id, [at.me.id], {
      type: "conversation.updated",
      conversation: conversationView(this.state, notes, at.me),
    });
    return notes;
  }

  private actionsFor(room: ConversationRec): Rec[] {
    return [...(this.x.actions.get("*") ?? []), ...(this.x.actions.get(room.id) ?? [])];
  }

  private record(kind: string, at: InWorkspace, messageId: string, body: unknown, extra: Rec = {}) {
    this.x.calls.push({ kind, memberId: at.me.id, messageId, body: body ?? null, ...extra });
  }

  private actionRoutes(r: Router): void {
    r.on("GET", "/api/rooms/:roomId/message-actions", (ctx) => {
      const st = this.state;
      const at = inWorkspace(st, ctx);
      needFeature(at.ws, "message-actions", "Message actions");
      return { actions: this.actionsFor(conversationFor(st, at, ctx.params.roomId!)) };
    });

    r.on("POST", "/api/messages/:messageId/message-actions/:relayId", (ctx) => {
      const { at, m, room } = this.message(ctx);
      needFeature(at.ws, "message-actions", "Message actions");
      const relayId = ctx.params.relayId!;
      const actionId = text(ctx.body, "actionId");
      const offered = this.actionsFor(room).some((a) => a.relayId === relayId && a.id === actionId);
      if (!offered) throw new HttpError(404, "That action isn't offered here any more.");
      this.record("message-action", at, m.id, ctx.body, { relayId });
      return this.x.queues.relay.shift() ?? {};
    });

    r.on("POST", "/api/messages/:messageId/message-actions/:relayId/submit", (ctx) => {
      const { at, m } = this.message(ctx);
      needFeature(at.ws, "message-actions", "Message actions");
      if (!text(ctx.body, "callbackId")) throw new HttpError(400, "That form has no callback.");
      this.record("message-action-submit", at, m.id, ctx.body, { relayId: ctx.params.relayId! });
      return this.x.queues.relay.shift() ?? {};
    });
  }

  private emojiView(e: EmojiRec, base: string) {
    return {
      id: e.id,
      name: e.name,
      url: `${base}/api/emoji/${e.id}/image`,
      createdBy: e.createdBy,
      createdAt: e.createdAt,
    };
  }

  private emojiList(workspaceId: string, base: string) {
    return this.x.emoji
      .filter((e) => e.workspaceId === workspaceId)
      .sort((a, b) => a.name.localeCompare(b.name))
      .map((e) => this.emojiView(e, base));
  }

  private emojiRoutes(r: Router): void {
    r.on("GET", "/api/emoji", (ctx) => {
      const at = inWorkspace(this.state, ctx);
      return this.emojiList(at.ws.id, serverAddress(ctx));
    });

    r.on("POST", "/api/emoji", (ctx) => {
      const st = this.state;
      const at = inWorkspace(st, ctx);
      if (!(ctx.body instanceof FormBody)) {
        throw new HttpError(400, "Send the emoji as a form with a name and a file.");
      }
      if (capabilities(st, at.ws).files !== true) {
        throw new HttpError(
          400,
          "Custom emoji are kept in the workspace's file storage, which isn't set up.",
        );
      }
      const name = ctx.body.text("name").trim().toLowerCase();
      if (!EMOJI_NAME.test(name)) {
        throw new HttpError(400, "Use 2 to 32 lowercase letters, numbers, - or _.");
      }
      if (this.x.emoji.some((e) => e.workspaceId === at.ws.id && e.name === name)) {
        throw new HttpError(409, `There's already an emoji called :${name}:.`);
      }
      const file = ctx.body.file("file");
      if (!file || file.data.length === 0) throw new HttpError(400, "Choose a picture.");
      const type = file.contentType.toLowerCase();
      if (!EMOJI_TYPES.includes(type)) {
        throw new HttpError(400, "Use a PNG, GIF, WebP or JPEG image.");
      }
      if (file.data.length > EMOJI_MAX_BYTES)
        throw new HttpError(400, "That image is over 256 KB.");
      const emoji: EmojiRec = {
        id: newId(st, "emoji"),
        workspaceId: at.ws.id,
        name,
        createdBy: at.me.id,
        createdAt: now(),
        contentType: type,
        data: file.data,
      };
      this.x.emoji.push(emoji);
      const base = serverAddress(ctx);
      this.realtime.broadcast(at.ws.id, {
        type: "emoji.updated",
        emoji: this.emojiList(at.ws.id, base),
      });
      return this.emojiView(emoji, base);
    });

    r.on("DELETE", "/api/emoji/:emojiId", (ctx) => {
      const at = inWorkspace(this.state, ctx);
      const emoji = this.x.emoji.find(
        (e) => e.id === ctx.params.emojiId && e.workspaceId === at.ws.id,
      );
      if (!emoji) throw new HttpError(404, "That emoji isn't here.");
      if (emoji.createdBy !== at.me.id && at.me.role !== "owner") {
        throw new HttpError(403, "Only whoever added it or a workspace owner can remove it.");
      }
      this.x.emoji = this.x.emoji.filter((e) => e !== emoji);
      this.realtime.broadcast(at.ws.id, {
        type: "emoji.updated",
        emoji: this.emojiList(at.ws.id, serverAddress(ctx)),
      });
      return {};
    });

    r.on("GET", "/api/emoji/:emojiId/image", (ctx) => {
      const emoji = this.x.emoji.find((e) => e.id === ctx.params.emojiId);
      if (!emoji) throw new HttpError(404, "That emoji isn't here.");
      return new RawReply(emoji.contentType, emoji.data);
    });
  }

  // ---- Polls ----

  private pollOf(ctx: Ctx) {
    const found = this.message(ctx, ctx.params.pollId!);
    const poll = found.m.poll;
    if (!poll || found.m.deleted) throw new HttpError(404, "That poll isn't here.");
    // A poll past its closing time is closed, on time.
    if (
      !poll.closedAt &&
      typeof poll.closesAt === "string" &&
      Date.parse(poll.closesAt) <= Date.now()
    ) {
      poll.closedAt = poll.closesAt;
      poll.closedBy = null;
    }
    let ballots = this.x.ballots.get(found.m.id);
    if (!ballots) {
      ballots = new Map();
      this.x.ballots.set(found.m.id, ballots);
    }
    return { ...found, poll, ballots };
  }

  private mine(ballots: Map<string, string[]>, memberId: string): string[] {
    return [...ballots].filter(([, ids]) => ids.includes(memberId)).map(([id]) => id);
  }

  /** Writes the ballots into the message's public poll: no voters when it is anonymous. */
  private tally(m: MessageRec, ballots: Map<string, string[]>): void {
    const poll = m.poll!;
    const options = poll.options as Rec[];
    const people = new Set<string>();
    for (const option of options) {
      const ids = ballots.get(String(option.id)) ?? [];
      ids.forEach((id) => people.add(id));
      option.votes = ids.length;
      option.voterIds = poll.anonymous ? [] : [...ids];
    }
    poll.voters = people.size;
  }

  private pollRoutes(r: Router): void {
    r.on("POST", "/api/rooms/:roomId/polls", (ctx) => {
      const st = this.state;
      const at = inWorkspace(st, ctx);
      const room = conversationFor(st, at, ctx.params.roomId!);
      if (!room.memberIds.includes(at.me.id)) throw new HttpError(403, "You can't post here.");
      const body = ctx.body;
      const question = text(body, "question").trim();
      if (!question || question.length > POLL_QUESTION_MAX) {
        throw new HttpError(400, "Write the question (at most 300 characters).");
      }
      const raw = field(body, "options");
      const answers = (Array.isArray(raw) ? raw : [])
        .map((o) => (typeof o === "string" ? o.trim() : ""))
        .filter(Boolean);
      if (answers.length < 2 || answers.length > POLL_START_MAX) {
        throw new HttpError(400, "A poll starts with 2 to 10 answers.");
      }
      if (answers.some((a) => a.length > POLL_ANSWER_MAX)) {
        throw new HttpError(400, "An answer is at most 100 characters.");
      }
      const twice = answers.find(
        (a, i) => answers.findIndex((b) => b.toLowerCase() === a.toLowerCase()) !== i,
      );
      if (twice) throw new HttpError(400, `“${twice}” is there twice.`);
      const closesAt = field(body, "closesAt");
      let closes: string | null = null;
      if (typeof closesAt === "string" && closesAt) {
        const time = Date.parse(closesAt);
        if (!Number.isFinite(time) || time <= Date.now()) {
          throw new HttpError(400, "Pick a closing time later than now.");
        }
        closes = new Date(time).toISOString();
      }
      const parentId = text(body, "parentId") || null;
      const parent = parentId
        ? st.messages.find((m) => m.id === parentId && m.roomId === room.id)
        : undefined;
      if (parentId && !parent) throw new HttpError(404, "That thread isn't here.");
      const message = addMessage(st, room, at.me, question, now(), parentId);
      message.poll = {
        question,
        options: answers.map((t, i) => ({
          id: `o${i + 1}`,
          text: t,
          votes: 0,
          voterIds: [],
          addedBy: null,
        })),
        multiple: field(body, "multiple") === true,
        anonymous: field(body, "anonymous") === true,
        allowAdding: field(body, "allowAdding") === true,
        closesAt: closes,
        closedAt: null,
        closedBy: null,
        voters: 0,
      };
      if (parent) {
        parent.replyCount += 1;
        parent.lastReplyAt = message.createdAt;
        parent.replyAuthorIds = [
          at.me.id,
          ...parent.replyAuthorIds.filter((id) => id !== at.me.id),
        ].slice(0, 3);
        this.updated(room, parent);
      }
      this.tell(room, { type: "message.created", message });
      return message;
    });

    r.on("GET", "/api/polls/:pollId", (ctx) => {
      const { at, ballots } = this.pollOf(ctx);
      return { mine: this.mine(ballots, at.me.id) };
    });

    r.on("POST", "/api/polls/:pollId/vote", (ctx) => {
      const { at, m, room, poll, ballots } = this.pollOf(ctx);
      if (poll.closedAt) throw new HttpError(409, "This poll is closed.");
      if (this.watching(room, at.me)) {
        throw new HttpError(403, "You're watching this conversation, so you can't vote here.");
      }
      const option = field(ctx.body, "option");
      const known = (poll.options as Rec[]).some((o) => o.id === option);
      if (option !== null && !known) {
        throw new HttpError(404, "That answer isn't in the poll any more.");
      }
      const take = (id: string) =>
        ballots.set(
          id,
          (ballots.get(id) ?? []).filter((x) => x !== at.me.id),
        );
      const give = (id: string) => {
        const ids = ballots.get(id) ?? [];
        if (!ids.includes(at.me.id)) ballots.set(id, [...ids, at.me.id]);
      };
      if (option === null) {
        for (const id of ballots.keys()) take(id);
      } else if (poll.multiple) {
        if (field(ctx.body, "selected") === false) take(String(option));
        else give(String(option));
      } else {
        for (const id of ballots.keys()) if (id !== option) take(id);
        give(String(option));
      }
      this.tally(m, ballots);
      this.updated(room, m);
      return { mine: this.mine(ballots, at.me.id) };
    });

    r.on("POST", "/api/polls/:pollId/close", (ctx) => {
      const { at, m, room, poll, ballots } = this.pollOf(ctx);
      if (m.authorMemberId !== at.me.id) {
        throw new HttpError(403, "Only whoever posted the poll can close or reopen it.");
      }
      if (field(ctx.body, "reopen") === true) {
        poll.closedAt = null;
        poll.closedBy = null;
        // Reopening a poll that closed on time means it no longer has a closing time.
        if (typeof poll.closesAt === "string" && Date.parse(poll.closesAt) <= Date.now()) {
          poll.closesAt = null;
        }
      } else if (!poll.closedAt) {
        poll.closedAt = now();
        poll.closedBy = at.me.id;
      }
      this.updated(room, m);
      return { mine: this.mine(ballots, at.me.id) };
    });

    r.on("POST", "/api/polls/:pollId/options", (ctx) => {
      const { at, m, room, poll, ballots } = this.pollOf(ctx);
      if (poll.closedAt) throw new HttpError(409, "This poll is closed.");
      if (poll.allowAdding !== true && m.authorMemberId !== at.me.id) {
        throw new HttpError(403, "This poll doesn't take new answers.");
      }
      const options = poll.options as Rec[];
      if (options.length >= POLL_OPTIONS_MAX) {
        throw new HttpError(409, "This poll has 20 answers, the most it can have.");
      }
      const answer = text(ctx.body, "text").trim();
      if (!answer || answer.length > POLL_ANSWER_MAX) {
        throw new HttpError(400, "An answer is 1 to 100 characters.");
      }
      if (options.some((o) => String(o.text).toLowerCase() === answer.toLowerCase())) {
        throw new HttpError(409, `“${answer}” is there already.`);
      }
      const next = Math.max(0, ...options.map((o) => Number(String(o.id).slice(1)) || 0)) + 1;
      options.push({ id: `o${next}`, text: answer, votes: 0, voterIds: [], addedBy: at.me.id });
      this.updated(room, m);
      return { mine: this.mine(ballots, at.me.id) };
    });

    r.on("DELETE", "/api/polls/:pollId/options/:optionId", (ctx) => {
      const { at, m, room, poll, ballots } = this.pollOf(ctx);
      if (m.authorMemberId !== at.me.id) {
        throw new HttpError(403, "Only whoever posted the poll can take answers out.");
      }
      if (poll.closedAt) throw new HttpError(409, "This poll is closed.");
      const options = poll.options as Rec[];
      const option = options.find((o) => o.id === ctx.params.optionId);
      if (!option) throw new HttpError(404, "That answer isn't in the poll any more.");
      if ((ballots.get(String(option.id)) ?? []).length > 0) {
        throw new HttpError(409, "People voted for that answer, so it stays.");
      }
      if (options.length <= 2) throw new HttpError(409, "A poll needs at least two answers.");
      poll.options = options.filter((o) => o !== option);
      this.updated(room, m);
      return { mine: this.mine(ballots, at.me.id) };
    });
  }

  // ---- Blocks ----

  private blockOf(ctx: Ctx, blockId: string) {
    const found = this.message(ctx);
    const block = findBlock(found.m.blocks, blockId);
    if (!block) throw new HttpError(404, "That part of the message isn't there any more.");
    const all = (found.m.blockState ??= {});
    const state = (all[blockId] ??= {});
    return { ...found, block, state };
  }

  /** Whether `who` lets this member answer. */
  private allowed(element: Rec, me: MemberRec): boolean {
    const who = element.who;
    if (!isRec(who)) return true;
    const people = Array.isArray(who.people) ? who.people : [];
    return people.includes(me.id) || (who.owners === true && me.role === "owner");
  }

  private blockRoutes(r: Router): void {
    r.on("POST", "/api/messages/:messageId/actions", (ctx) => {
      const blockId = text(ctx.body, "blockId");
      const actionId = text(ctx.body, "actionId");
      const { at, m, room, block, state } = this.blockOf(ctx, blockId);
      const element = findElement(block, actionId);
      if (!element) throw new HttpError(404, "That control isn't in the message any more.");
      if (!this.allowed(element, at.me)) throw new HttpError(403, "This isn't yours to answer.");
      const spent = Array.isArray(state.spent) ? (state.spent as string[]) : [];
      const used = isRec(state.used) ? (state.used as Record<string, string[]>) : {};
      if (spent.includes(actionId)) throw new HttpError(409, "That's already done.");
      if (element.once === true && used[actionId]?.includes(at.me.id)) {
        throw new HttpError(409, "You've already done that.");
      }
      this.record("block-action", at, m.id, ctx.body);
      if (element.once === true) {
        state.used = { ...used, [actionId]: [...(used[actionId] ?? []), at.me.id] };
        this.updated(room, m);
      }
      return this.x.queues.block.shift() ?? {};
    });

    r.on("POST", "/api/messages/:messageId/submit", (ctx) => {
      const { at, m } = this.message(ctx);
      const blockId = text(ctx.body, "blockId");
      const callbackId = text(ctx.body, "callbackId");
      if (!blockId && !callbackId) throw new HttpError(400, "Say which form this is.");
      const values = field(ctx.body, "values");
      if (blockId) {
        const block = findBlock(m.blocks, blockId);
        if (!block) throw new HttpError(404, "That form isn't in the message any more.");
        const errors: Record<string, string> = {};
        for (const f of Array.isArray(block.fields) ? (block.fields as unknown[]) : []) {
          if (!isRec(f) || f.type !== "input" || f.optional === true) continue;
          const value = isRec(values) ? values[String(f.action_id)] : undefined;
          if (typeof value !== "string" || !value.trim())
            errors[String(f.action_id)] = "Fill this in.";
        }
        if (Object.keys(errors).length) return { errors };
      }
      this.record("block-submit", at, m.id, ctx.body);
      return this.x.queues.block.shift() ?? {};
    });

    r.on("POST", "/api/messages/:messageId/blocks/:blockId", (ctx) => {
      const blockId = ctx.params.blockId!;
      const found = this.blockOf(ctx, blockId);
      const { at, m, room } = found;
      const op = text(ctx.body, "op");
      this.record("block-change", at, m.id, ctx.body, { blockId });
      this.change(found.block, found.state, `${m.id}/${blockId}`, op, ctx.body, at.me);
      this.updated(room, m);
      return {};
    });
  }

  /** One change to an interactive block's shared state. */
  private change(block: Rec, state: Rec, key: string, op: string, body: unknown, me: MemberRec) {
    const type = block.type;
    const refuse = () => {
      throw new HttpError(400, "That part of the message doesn't take that.");
    };
    if ((type === "poll" || type === "quiz") && op === "vote") {
      if (state.closed === true) throw new HttpError(409, "This poll is closed.");
      const count = Array.isArray(block.options) ? block.options.length : 0;
      const raw = field(body, "options");
      const picked = [...new Set(Array.isArray(raw) ? raw : [])].filter(
        (i): i is number => Number.isInteger(i) && i >= 0 && i < count,
      );
      if (type === "quiz" && picked.length !== 1) throw new HttpError(400, "Pick one answer.");
      if (type === "poll" && block.multiple !== true && picked.length > 1) {
        throw new HttpError(400, "Pick one answer.");
      }
      const anonymous = type === "poll" && block.anonymous === true;
      let ballots = this.x.blockBallots.get(key);
      if (!ballots) {
        ballots = new Map();
        this.x.blockBallots.set(key, ballots);
      }
      if (type === "quiz" && ballots.has(me.id)) {
        throw new HttpError(409, "You've already answered.");
      }
      if (picked.length) ballots.set(me.id, picked);
      else ballots.delete(me.id);
      const voters: string[][] = Array.from({ length: count }, () => []);
      for (const [member, choices] of ballots) for (const i of choices) voters[i]!.push(member);
      state.votes = voters.map((v) => v.length);
      if (anonymous) delete state.voters;
      else state.voters = voters;
      return;
    }
    if (type === "checklist" && op === "check") {
      const item = text(body, "item");
      const items = Array.isArray(block.items) ? (block.items as Rec[]) : [];
      if (!items.some((i) => i.id === item))
        throw new HttpError(404, "That item isn't on the list.");
      const done = isRec(state.done) ? { ...state.done } : {};
      if (field(body, "done") === false) delete done[item];
      else done[item] = { by: me.id, at: now() };
      state.done = done;
      return;
    }
    if (type === "approval" && (op === "approve" || op === "reject")) {
      if (state.outcome) throw new HttpError(409, "This has been decided.");
      const approvers = Array.isArray(block.approvers) ? (block.approvers as string[]) : [];
      if (approvers.length && !approvers.includes(me.id)) {
        throw new HttpError(403, "This isn't yours to approve.");
      }
      const decisions = Array.isArray(state.decisions) ? (state.decisions as Rec[]) : [];
      if (decisions.some((d) => d.member === me.id)) {
        throw new HttpError(409, "You've already decided.");
      }
      const reason = text(body, "reason").trim();
      if (op === "reject" && block.reasonRequired === true && !reason) {
        throw new HttpError(400, "Say why you're rejecting it.");
      }
      decisions.push({ member: me.id, decision: op, reason: op === "reject" ? reason : "" });
      state.decisions = decisions;
      const approvals = decisions.filter((d) => d.decision === "approve").length;
      if (op === "reject") state.outcome = "rejected";
      else if (approvals >= (Number(block.required) || 1)) state.outcome = "approved";
      return;
    }
    if (type === "claim" && op === "claim") {
      const by = isRec(state.claimedBy) ? state.claimedBy.member : null;
      if (by && by !== me.id) {
        const name = this.state.members.find((x) => x.id === by)?.displayName ?? "Someone";
        throw new HttpError(409, `${name} already took it.`);
      }
      state.claimedBy = { member: me.id };
      return;
    }
    if (type === "rsvp" && op === "rsvp") {
      const answer = text(body, "answer");
      if (!RSVP.includes(answer)) throw new HttpError(400, "Answer going, maybe or no.");
      state.rsvp = { ...(isRec(state.rsvp) ? state.rsvp : {}), [me.id]: answer };
      return;
    }
    if (type === "survey" && op === "answer") {
      if (state.closed === true) throw new HttpError(409, "This survey is closed.");
      let answers = this.x.surveys.get(key);
      if (!answers) {
        answers = new Map();
        this.x.surveys.set(key, answers);
      }
      answers.set(me.id, field(body, "values") ?? null);
      state.answers = [...answers].map(([member, values]) =>
        block.anonymous === true ? { values } : { member, values },
      );
      return;
    }
    refuse();
  }

  // ---- Control ----

  control(below: Router): Router {
    const r = new Layered(below);
    const st = () => this.state;
    const workspace = (body: unknown) => {
      const id = text(body, "workspaceId") || "w-atlas";
      const ws = st().workspaces.find((w) => w.id === id);
      if (!ws) throw new HttpError(404, "No such workspace.");
      return ws;
    };
    const roomIn = (body: unknown) => {
      const ws = workspace(body);
      const room = st().conversations.find(
        (c) =>
          c.workspaceId === ws.id &&
          (c.id === text(body, "roomId") || (!!c.name && c.name === text(body, "roomName"))),
      );
      if (!room) throw new HttpError(404, "No such room in that workspace.");
      return room;
    };
    const memberByEmail = (ws: WorkspaceRec, email: string) => {
      const user = st().users.find((u) => u.email === email.toLowerCase());
      const member = st().members.find((m) => m.workspaceId === ws.id && m.userId === user?.id);
      if (!member) throw new HttpError(404, `No member ${email} in ${ws.name}.`);
      return member;
    };

    // {roomId or roomName, count, unread?}: count older messages from several people at
    // distinct times before now; `unread` of the newest stay unread for everyone else.
    r.on("POST", "/_control/messages/bulk", ({ body }) => {
      const room = roomIn(body);
      const count = Number(field(body, "count"));
      if (!Number.isInteger(count) || count < 1 || count > 20_000) {
        throw new HttpError(400, "count must be a whole number from 1 to 20,000.");
      }
      const unread = Math.max(0, Number(field(body, "unread")) || 0);
      const made = bulkMessages(st(), room, count, unread);
      return { roomId: room.id, count: made.length, first: made[0]?.id, last: made.at(-1)?.id };
    });

    // A room with every kind of content the client shows, and a hostile message.
    r.on("POST", "/_control/messages/showcase", (ctx) => {
      const ws = workspace(ctx.body);
      return buildShowcase(st(), ws, this.x, serverAddress(ctx));
    });

    // {queue: "relay" or "block", results: [...], replace?}: what the next calls answer.
    r.on("PUT", "/_control/messages/results", ({ body }) => {
      const queue = text(body, "queue");
      if (queue !== "relay" && queue !== "block") {
        throw new HttpError(400, 'queue must be "relay" or "block".');
      }
      const results = field(body, "results");
      if (!Array.isArray(results) || !results.every(isRec)) {
        throw new HttpError(400, "results must be a list of objects.");
      }
      if (field(body, "replace") === true) this.x.queues[queue] = [];
      this.x.queues[queue].push(...results);
      return { relay: this.x.queues.relay.length, block: this.x.queues.block.length };
    });

    // {roomId or roomName, actions} sets a room's relay actions; without a room, every room's.
    r.on("PUT", "/_control/messages/actions", ({ body }) => {
      const actions = field(body, "actions");
      if (!Array.isArray(actions) || !actions.every(isRec)) {
        throw new HttpError(400, "actions must be a list of objects.");
      }
      const key = text(body, "roomId") || text(body, "roomName") ? roomIn(body).id : "*";
      this.x.actions.set(key, actions);
      return { roomId: key === "*" ? null : key, actions };
    });

    // A later answer to a block ({messageId, result}), to one person (email) or everyone.
    r.on("POST", "/_control/messages/block-answer", ({ body }) => {
      const { ws, room, m, to } = this.answerTarget(body, workspace, memberByEmail);
      const event = {
        type: "block.answer",
        messageId: m.id,
        roomId: room.id,
        result: field(body, "result") ?? {},
      };
      return { sent: to ? this.realtime.sendTo(ws.id, [to.id], event) : this.tell(room, event) };
    });

    // A relay's later answer to a message action ({messageId, relay {id, name}, result}).
    r.on("POST", "/_control/messages/action-answer", ({ body }) => {
      const { ws, room, m, to } = this.answerTarget(body, workspace, memberByEmail);
      const relay = field(body, "relay");
      const event = {
        type: "message_action.answer",
        messageId: m.id,
        roomId: room.id,
        relay: isRec(relay) ? relay : { id: "relay-ledger", name: "Ledger" },
        result: field(body, "result") ?? {},
      };
      return { sent: to ? this.realtime.sendTo(ws.id, [to.id], event) : this.tell(room, event) };
    });

    // Capabilities over the defaults: {workspaceId?, messageDeleteMinutes?, files?, features?…}.
    r.on("PUT", "/_control/capabilities", ({ body }) => {
      const ws = workspace(body);
      if (!isRec(body)) throw new HttpError(400, "Send the capabilities as an object.");
      const { workspaceId: _w, features, ...rest } = body;
      if (features !== undefined) {
        if (!Array.isArray(features)) throw new HttpError(400, "features must be a list.");
        ws.features = features.map(String);
      }
      ws.capabilities = { ...ws.capabilities, ...rest };
      const view = workspaceView(st(), ws);
      this.realtime.broadcast(ws.id, { type: "workspace.updated", workspace: view });
      return view.capabilities;
    });

    r.on("GET", "/_control/messages/calls", () => this.x.calls);

    r.on("GET", "/_control/messages/message/:messageId", (ctx) => {
      const m = st().messages.find((x) => x.id === ctx.params.messageId);
      if (!m) throw new HttpError(404, "No such message.");
      const ballots = this.x.ballots.get(m.id);
      return {
        message: m,
        ballots: ballots ? Object.fromEntries(ballots) : null,
        savedBy: [...this.x.saved].filter(([, s]) => s.has(m.id)).map(([id]) => id),
      };
    });

    r.on("GET", "/_control/messages/emoji", () =>
      this.x.emoji.map(({ data, ...rest }) => ({ ...rest, bytes: data.length })),
    );

    r.on("GET", "/_control/messages/proposals", () => this.x.proposals);

    return r;
  }

  private answerTarget(
    body: unknown,
    workspace: (body: unknown) => WorkspaceRec,
    memberByEmail: (ws: WorkspaceRec, email: string) => MemberRec,
  ) {
    const ws = workspace(body);
    const m = this.state.messages.find((x) => x.id === text(body, "messageId"));
    const room =
      m && this.state.conversations.find((c) => c.id === m.roomId && c.workspaceId === ws.id);
    if (!m || !room) throw new HttpError(404, "No such message in that workspace.");
    const email = text(body, "email");
    return { ws, room, m, to: email ? memberByEmail(ws, email) : null };
  }
}
