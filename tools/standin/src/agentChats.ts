// Agent chats: each person's private chat with an agent, a conversation of kind "agent"
// (purpose "agent_chat") that only that person and the agent are in. A chat is a sequence of
// conversations, each a fresh session of the agent: resetting starts a new one, continuing makes
// an earlier one current again, and imported sessions (history.ts) are conversations too.
// Every message a person posts in their chat makes a queued run of the agent (runs.ts steps it:
// PATCH /_control/runs/:id {status}, POST /_control/runs/:id/reply {body}); the answer lands in
// the chat itself, not in a thread.
//
// REST:
// - POST /api/agents/:agentId/chat: opens the viewer's chat, creating it the first time.
// - GET /api/rooms/:chatId/messages?before=: the current conversation's messages, 60 a page.
// - POST /api/agent-chats/:chatId/reset: a "chat_reset" system message starts a new
//   current conversation.
// - GET /api/agent-chats/:chatId/conversations: past conversations, newest first, with the
//   current one (`current: true`); empty ones other than the current are left out.
// - GET /api/agent-chats/:chatId/conversations/:conversationId/messages?before=: 60 a page,
//   oldest first.
// - POST /api/agent-chats/:chatId/conversations/:conversationId/continue (a "chat_switch"
//   system message in the conversation picked up)
// - GET /api/agent-chats/:chatId/messages/:messageId/conversation: {conversationId, current}.
// - POST /api/agent-chats/:chatId/share {messageId, toRoomId}: a quoted message in the room,
//   posted as the viewer, that starts no agent; answers the message ({roomId, id, …}).
// - POST /api/agent-chats/:chatId/compact: the agent shortens the current conversation and
//   says so in it; 409 for Codex and ACP agents. Answers {compacting: true}.
// - GET /api/agent-chats/:chatId/model (the chat's person): {model (the chat's own, or null),
//   agentModel}. PUT {model} the same, for the agent's managers only (403 otherwise); null or
//   "default" goes back to the agent's own; 400 for a name that isn't one.
// - PUT /api/rooms/:chatId/notify is conversation.ts's, which serves chats as they are.
// Realtime: "conversation.updated" (to the viewer) when a chat is made, reset or continued (its
// `currentConversationId` changes); "message.created" for every message of the current
// conversation; "run.updated" from the run engine.
// Controls: none of its own (POST /_control/agents/chat-seed is in chatSeed.ts); messages that
// POST /_control/live/message, /_control/scheduled/deliver and /_control/scheduled/due post in
// a chat are answered like the person's own. The due timer's deliveries are not.
import type { Controls } from "./control.ts";
import { HttpError, Layered, field, text, type Ctx, type Router } from "./http.ts";
import { agentInfo, canUseAgent, managesAgent, nowIso } from "./named.ts";
import type { Realtime } from "./realtime.ts";
import { conversationFor, inWorkspace, type InWorkspace } from "./rest.ts";
import { runStore, type RunsStandin } from "./runs.ts";
import { postSystem } from "./systemMessages.ts";
import {
  addMessage,
  newId,
  type ConversationRec,
  type MemberRec,
  type MessageRec,
  type State,
} from "./state.ts";
import { conversationView, seenBy } from "./views.ts";

export const PAGE = 60;
const BODY_MAX = 4000;
const TITLE_MAX = 80;

/** Where an imported conversation came from (history.ts fills it in). */
export interface ImportInfo {
  id: string;
  gatewayId: string;
  runtime: "claude-code" | "codex";
  sessionId: string;
  cwd: string | null;
  computerName: string;
  resumable: boolean;
  /** Turns left on the computer. */
  skipped: number;
  /** How many of the session's turns it holds (skipped ones included). */
  turns: number;
}

/** One conversation of a chat. */
export interface Segment {
  id: string;
  chatId: string;
  /** Its own title (an import's); else the first thing the person asked. */
  title: string | null;
  startedAt: string;
  imported: ImportInfo | null;
}

interface ChatStore {
  segments: Segment[];
  /** Message id → the conversation of its chat it belongs to. */
  segmentOf: Map<string, string>;
  /** People's messages that have their run, or need none (seeded and imported ones). */
  answered: Set<string>;
}

const stores = new WeakMap<State, ChatStore>();

export function chatStore(state: State): ChatStore {
  let s = stores.get(state);
  if (!s) {
    s = { segments: [], segmentOf: new Map(), answered: new Set() };
    stores.set(state, s);
  }
  return s;
}

export function isAgentChat(c: ConversationRec | undefined): c is ConversationRec {
  return c?.kind === "agent";
}

/** The viewer's own chat; 404 for anyone else's (it's private). */
export function ownChat(state: State, at: InWorkspace, chatId: string | undefined) {
  const chat = state.conversations.find(
    (c) => c.id === chatId && c.workspaceId === at.ws.id && isAgentChat(c),
  );
  if (!chat || !chat.memberIds.includes(at.me.id)) {
    throw new HttpError(404, "That chat isn't here.");
  }
  const agent = state.members.find((m) => m.id === chat.agentId);
  return { chat, agent };
}

export function newSegment(
  state: State,
  chat: ConversationRec,
  fields: Partial<Omit<Segment, "id" | "chatId">> = {},
): Segment {
  const segment: Segment = {
    id: newId(state, "conv"),
    chatId: chat.id,
    title: null,
    startedAt: nowIso(),
    imported: null,
    ...fields,
  };
  chatStore(state).segments.push(segment);
  return segment;
}

/**
 * Gives each message of the chat without a conversation the current one. Messages only come
 * in while the current conversation stays put (every change of it claims first), so a message
 * always lands in the conversation that was current when it was posted.
 */
export function claim(state: State, chat: ConversationRec): void {
  const { segmentOf } = chatStore(state);
  const current = chat.currentConversationId;
  if (!current) return;
  for (const m of state.messages) {
    if (m.roomId !== chat.id || segmentOf.has(m.id)) continue;
    const root = m.parentId ? segmentOf.get(m.parentId) : undefined;
    segmentOf.set(m.id, root ?? current);
  }
}

/** Top-level messages of one conversation, oldest first. */
export function segmentMessages(state: State, segment: Segment): MessageRec[] {
  const { segmentOf } = chatStore(state);
  return state.messages
    .filter((m) => m.roomId === segment.chatId && !m.parentId && segmentOf.get(m.id) === segment.id)
    .sort((a, b) => a.createdAt.localeCompare(b.createdAt));
}

/** Takes a conversation and its messages (threads too) out of its chat. */
export function removeSegment(state: State, segment: Segment): void {
  const s = chatStore(state);
  const gone = new Set(
    state.messages
      .filter((m) => m.roomId === segment.chatId && s.segmentOf.get(m.id) === segment.id)
      .map((m) => m.id),
  );
  state.messages = state.messages.filter((m) => !gone.has(m.id));
  for (const id of gone) {
    s.segmentOf.delete(id);
    s.answered.delete(id);
  }
  s.segments = s.segments.filter((x) => x !== segment);
}

/**
 * A message written into a conversation of a chat as history (seeded or imported): no unread
 * counts, no realtime event, no run.
 */
export function historyMessage(
  state: State,
  chat: ConversationRec,
  segment: Segment,
  author: MemberRec,
  body: string,
  createdAt: string,
): MessageRec {
  const reads = structuredClone(chat.reads);
  const message = addMessage(state, chat, author, body, createdAt);
  chat.reads = reads;
  const s = chatStore(state);
  s.segmentOf.set(message.id, segment.id);
  s.answered.add(message.id);
  return message;
}

/** Ordinary messages people and the agent wrote, not system lines. */
const counts = (m: MessageRec) => m.kind === "message" && !m.deleted;

export function segmentTitle(state: State, segment: Segment): string {
  if (segment.title) return segment.title;
  const chat = state.conversations.find((c) => c.id === segment.chatId);
  const first = segmentMessages(state, segment).find(
    (m) => counts(m) && m.authorMemberId !== chat?.agentId && m.body.trim(),
  );
  const line = first?.body.trim().split("\n")[0]?.trim() ?? "";
  if (!line) return "New conversation";
  return line.length > TITLE_MAX ? `${line.slice(0, TITLE_MAX - 1).trimEnd()}…` : line;
}

export function segmentView(state: State, chat: ConversationRec, segment: Segment) {
  const i = segment.imported;
  return {
    id: segment.id,
    title: segmentTitle(state, segment),
    startedAt: segment.startedAt,
    messageCount: segmentMessages(state, segment).filter(counts).length,
    current: chat.currentConversationId === segment.id,
    imported: i
      ? {
          id: i.id,
          runtime: i.runtime,
          cwd: i.cwd,
          computerName: i.computerName,
          resumable: i.resumable,
          skipped: i.skipped,
        }
      : null,
  };
}

/** Up to 60 messages before `before` (a `createdAt`), oldest first. */
function page(list: MessageRec[], before: string | null): MessageRec[] {
  return list.filter((m) => !before || m.createdAt < before).slice(-PAGE);
}

/** The answer quoted for a room: where it came from, then the text as a Markdown quote. */
export function sharedBody(agentName: string, answer: string): string {
  const head = `Shared from my private chat with ${agentName}:\n\n`;
  const room = BODY_MAX - head.length;
  let quoted = answer.trim();
  const lines = () =>
    quoted
      .split("\n")
      .map((line) => (line ? `> ${line}` : ">"))
      .join("\n");
  // Quote marks take room too: cut the answer until the whole fits.
  while (lines().length > room) {
    quoted = `${quoted.slice(0, quoted.length - Math.max(1, lines().length - room) - 1).trimEnd()}…`;
  }
  return head + lines();
}

/** The viewer's chat with an agent, made the first time (with its first conversation). */
export function openAgentChat(
  st: State,
  at: InWorkspace,
  agent: MemberRec,
): { chat: ConversationRec; made: boolean } {
  const found = st.conversations.find(
    (c) =>
      c.workspaceId === at.ws.id &&
      isAgentChat(c) &&
      c.agentId === agent.id &&
      c.memberIds.includes(at.me.id),
  );
  if (found) return { chat: found, made: false };
  if (agent.removedAt) throw new HttpError(404, "That agent was removed.");
  if (!canUseAgent(agent, at.me)) {
    throw new HttpError(403, `${agent.displayName} isn't shared with you.`);
  }
  const chat: ConversationRec = {
    id: newId(st, "c"),
    workspaceId: at.ws.id,
    kind: "agent",
    purpose: "agent_chat",
    agentId: agent.id,
    topic: "",
    icon: null,
    color: null,
    private: true,
    memberIds: [at.me.id, agent.id],
    observerIds: [],
    archivedAt: null,
    createdBy: at.me.id,
    createdAt: nowIso(),
    // The agent is named here too, so the chat reads as "{agent}" wherever agents are listed.
    agents: [{ memberId: agent.id, visibleFrom: null, addedBy: at.me.id }],
    reads: {},
  };
  st.conversations.push(chat);
  chat.currentConversationId = newSegment(st, chat).id;
  return { chat, made: true };
}

/** A message written into a chat's current conversation, told to those in the chat. */
export function writeInChat(
  state: State,
  realtime: Realtime,
  chat: ConversationRec,
  author: MemberRec,
  body: string,
): MessageRec {
  claim(state, chat);
  const message = addMessage(state, chat, author, body);
  claim(state, chat);
  realtime.tell(chat, { type: "message.created", message });
  return message;
}

/** The agent writes to the viewer in their private chat, made (and shown to them) if need be. */
export function agentWrites(
  state: State,
  realtime: Realtime,
  at: InWorkspace,
  agent: MemberRec,
  body: string,
): ConversationRec {
  const { chat, made } = openAgentChat(state, at, agent);
  if (made) {
    realtime.sendTo(at.ws.id, [at.me.id], {
      type: "conversation.updated",
      conversation: conversationView(state, chat, at.me),
    });
  }
  writeInChat(state, realtime, chat, agent, body);
  return chat;
}

/** Each chat's own model; absent or null: the agent's. */
const chatModels = new WeakMap<State, Map<string, string>>();

function modelsOf(state: State): Map<string, string> {
  let m = chatModels.get(state);
  if (!m) {
    m = new Map();
    chatModels.set(state, m);
  }
  return m;
}

/** Forgets every chat's own model (the work seed starts from the agents' own). */
export function resetChatModels(state: State): void {
  modelsOf(state).clear();
}

const MODEL_NAME = /^[A-Za-z0-9][A-Za-z0-9._:[\]-]{0,63}$/;

/** What a runtime uses when the agent names no model. */
function agentModel(agent: MemberRec | undefined): string {
  const info = agentInfo(agent);
  if (typeof info.model === "string" && info.model) return info.model;
  return info.runtime === "codex" ? "gpt-5-codex" : "sonnet";
}

export class AgentChatsStandin {
  constructor(
    private readonly controls: Controls,
    private readonly realtime: Realtime,
    private readonly runs: RunsStandin,
  ) {}

  private get state(): State {
    return this.controls.state;
  }

  private member(id: string | null | undefined): MemberRec | undefined {
    return id ? this.state.members.find((m) => m.id === id) : undefined;
  }

  /** Tells the chat's person what changed about it. */
  chatChanged(chat: ConversationRec): void {
    for (const id of chat.memberIds) {
      const viewer = this.member(id);
      if (viewer?.kind !== "human") continue;
      this.realtime.sendTo(chat.workspaceId, [id], {
        type: "conversation.updated",
        conversation: conversationView(this.state, chat, viewer),
      });
    }
  }

  /** The viewer's chat with an agent, made the first time (with its first conversation). */
  openChat(at: InWorkspace, agent: MemberRec): { chat: ConversationRec; made: boolean } {
    return openAgentChat(this.state, at, agent);
  }

  /** A person's message in their chat: a queued run of the agent, answered in the chat. */
  private answer(chat: ConversationRec, message: MessageRec): void {
    const st = this.state;
    const s = chatStore(st);
    const author = this.member(message.authorMemberId);
    if (message.kind !== "message" || author?.kind !== "human" || s.answered.has(message.id)) {
      return;
    }
    s.answered.add(message.id);
    const agent = this.member(chat.agentId);
    if (!agent || agent.removedAt) return;
    // A reply in a thread is answered in that thread; anything else in the chat itself.
    const threadRootId = message.parentId ?? null;
    const mentioned = runStore(st).runs.find(
      (r) => r.triggerMessageId === message.id && r.agentMemberId === agent.id,
    );
    if (mentioned) {
      if (mentioned.threadRootId !== threadRootId) {
        mentioned.threadRootId = threadRootId;
        this.runs.sendRun(mentioned);
      }
      return;
    }
    const gatewayId = agentInfo(agent).gatewayId;
    const online = st.gateways.some((g) => g.id === gatewayId && g.online);
    this.runs.createRun(agent, message, author.id, {
      threadRootId,
      ...(online ? {} : { waitReason: "computer_offline" }),
    });
  }

  /** Answers people's messages that a route below posted into chats (scheduled, controls). */
  private answering(below: Router, method: string) {
    return async (ctx: Ctx) => {
      const st = this.state;
      const before = st.messages.length;
      const result = await below.match(method, ctx.path)!.handler(ctx);
      for (const m of this.state.messages.slice(before)) {
        const chat = this.state.conversations.find((c) => c.id === m.roomId);
        if (!isAgentChat(chat)) continue;
        claim(this.state, chat);
        this.answer(chat, m);
      }
      return result;
    };
  }

  private segment(chat: ConversationRec, id: string | undefined): Segment {
    const segment = chatStore(this.state).segments.find((x) => x.id === id && x.chatId === chat.id);
    if (!segment) throw new HttpError(404, "That conversation isn't in this chat.");
    return segment;
  }

  private mayUse(agent: MemberRec | undefined, me: MemberRec): MemberRec {
    if (!agent || agent.removedAt) {
      throw new HttpError(
        409,
        "This agent was removed. You can still read this chat, but nobody will answer.",
      );
    }
    if (!canUseAgent(agent, me)) {
      throw new HttpError(403, `${agent.displayName} isn't shared with you anymore.`);
    }
    return agent;
  }

  api(below: Router): Router {
    const r = new Layered(below);
    const st = () => this.state;

    r.on("POST", "/api/agents/:agentId/chat", (ctx) => {
      const at = inWorkspace(st(), ctx);
      const agent = st().members.find(
        (m) =>
          m.id === ctx.params.agentId &&
          m.workspaceId === at.ws.id &&
          m.kind === "agent" &&
          seenBy(m, at.me.id),
      );
      if (!agent) throw new HttpError(404, "That agent isn't here.");
      const { chat, made } = this.openChat(at, agent);
      if (made) this.chatChanged(chat);
      return conversationView(st(), chat, at.me);
    });

    r.on("POST", "/api/rooms/:roomId/messages", async (ctx) => {
      const at = inWorkspace(st(), ctx);
      const chat = st().conversations.find(
        (c) => c.id === ctx.params.roomId && c.workspaceId === at.ws.id,
      );
      if (!isAgentChat(chat)) return below.match("POST", ctx.path)!.handler(ctx);
      if (chat.memberIds.includes(at.me.id)) this.mayUse(this.member(chat.agentId), at.me);
      claim(st(), chat);
      const message = (await below.match("POST", ctx.path)!.handler(ctx)) as MessageRec;
      claim(st(), chat);
      this.answer(chat, message);
      return message;
    });

    r.on("GET", "/api/rooms/:roomId/messages", (ctx) => {
      const at = inWorkspace(st(), ctx);
      const chat = conversationFor(st(), at, ctx.params.roomId!);
      if (!isAgentChat(chat) || !chat.currentConversationId) {
        return below.match("GET", ctx.path)!.handler(ctx);
      }
      claim(st(), chat);
      const segment = this.segment(chat, chat.currentConversationId);
      return page(segmentMessages(st(), segment), ctx.query.get("before"));
    });

    r.on("POST", "/api/scheduled/:id/send", this.answering(below, "POST"));

    r.on("POST", "/api/agent-chats/:chatId/reset", (ctx) => {
      const at = inWorkspace(st(), ctx);
      const { chat, agent } = ownChat(st(), at, ctx.params.chatId);
      this.mayUse(agent, at.me);
      claim(st(), chat);
      const current = chatStore(st()).segments.find((x) => x.id === chat.currentConversationId);
      if (current && !segmentMessages(st(), current).some(counts)) {
        throw new HttpError(
          409,
          "This conversation is empty, so there's nothing to start over from.",
        );
      }
      const segment = newSegment(st(), chat);
      chat.currentConversationId = segment.id;
      const reset = postSystem(st(), this.realtime, chat, { event: "chat_reset" });
      chatStore(st()).segmentOf.set(reset.id, segment.id);
      this.chatChanged(chat);
      return { conversationId: segment.id };
    });

    r.on("GET", "/api/agent-chats/:chatId/conversations", (ctx) => {
      const at = inWorkspace(st(), ctx);
      const { chat } = ownChat(st(), at, ctx.params.chatId);
      claim(st(), chat);
      const latest = (segment: Segment) =>
        segmentMessages(st(), segment).at(-1)?.createdAt ?? segment.startedAt;
      return chatStore(st())
        .segments.filter((x) => x.chatId === chat.id)
        .map((segment) => ({ segment, view: segmentView(st(), chat, segment) }))
        .filter(({ view }) => view.current || view.messageCount > 0)
        .sort((a, b) => latest(b.segment).localeCompare(latest(a.segment)))
        .map(({ view }) => view);
    });

    r.on("GET", "/api/agent-chats/:chatId/conversations/:conversationId/messages", (ctx) => {
      const at = inWorkspace(st(), ctx);
      const { chat } = ownChat(st(), at, ctx.params.chatId);
      claim(st(), chat);
      const segment = this.segment(chat, ctx.params.conversationId);
      return page(segmentMessages(st(), segment), ctx.query.get("before"));
    });

    r.on("POST", "/api/agent-chats/:chatId/conversations/:conversationId/continue", (ctx) => {
      const at = inWorkspace(st(), ctx);
      const { chat, agent } = ownChat(st(), at, ctx.params.chatId);
      this.mayUse(agent, at.me);
      claim(st(), chat);
      const segment = this.segment(chat, ctx.params.conversationId);
      if (chat.currentConversationId !== segment.id) {
        chat.currentConversationId = segment.id;
        // Tells the chat's views to load the conversation they now show.
        const picked = postSystem(st(), this.realtime, chat, { event: "chat_switch" });
        chatStore(st()).segmentOf.set(picked.id, segment.id);
        this.chatChanged(chat);
      }
      return { conversationId: segment.id };
    });

    r.on("GET", "/api/agent-chats/:chatId/messages/:messageId/conversation", (ctx) => {
      const at = inWorkspace(st(), ctx);
      const { chat } = ownChat(st(), at, ctx.params.chatId);
      claim(st(), chat);
      const message = st().messages.find(
        (m) => m.id === ctx.params.messageId && m.roomId === chat.id,
      );
      const segmentId = message && chatStore(st()).segmentOf.get(message.id);
      if (!segmentId) throw new HttpError(404, "That message isn't in this chat.");
      return { conversationId: segmentId, current: segmentId === chat.currentConversationId };
    });

    r.on("POST", "/api/agent-chats/:chatId/share", (ctx) => {
      const at = inWorkspace(st(), ctx);
      const { chat, agent } = ownChat(st(), at, ctx.params.chatId);
      const message = st().messages.find(
        (m) => m.id === text(ctx.body, "messageId") && m.roomId === chat.id,
      );
      if (!message || message.deleted || message.kind !== "message") {
        throw new HttpError(404, "That message isn't in this chat.");
      }
      if (!message.body.trim()) throw new HttpError(400, "That message has nothing to share.");
      const room = st().conversations.find(
        (c) => c.id === text(ctx.body, "toRoomId") && c.workspaceId === at.ws.id,
      );
      if (!room || room.kind !== "room" || (room.private && !room.memberIds.includes(at.me.id))) {
        throw new HttpError(404, "That room isn't here.");
      }
      if (!room.memberIds.includes(at.me.id)) {
        throw new HttpError(
          403,
          `You're not in #${room.name ?? "that room"}, so you can't post there.`,
        );
      }
      if (room.archivedAt) throw new HttpError(409, "That room is archived.");
      // Posted straight into the room: a shared answer starts no agent, whatever it mentions.
      const shared = addMessage(
        st(),
        room,
        at.me,
        sharedBody(agent?.displayName ?? "Removed agent", message.body),
      );
      this.realtime.tell(room, { type: "message.created", message: shared });
      return shared;
    });

    r.on("POST", "/api/agent-chats/:chatId/compact", (ctx) => {
      const at = inWorkspace(st(), ctx);
      const { chat, agent } = ownChat(st(), at, ctx.params.chatId);
      const using = this.mayUse(agent, at.me);
      const runtime = agentInfo(using).runtime;
      if (runtime === "codex" || runtime === "acp") {
        const who = runtime === "codex" ? "Codex" : "ACP";
        throw new HttpError(
          409,
          `${who} agents can't compact from Pellmora yet. Start a new conversation with /new instead.`,
        );
      }
      // The agent says when it's done, in the conversation it shortened.
      writeInChat(
        st(),
        this.realtime,
        chat,
        using,
        "I compacted this conversation: the earlier turns are summed up, so we can keep going.",
      );
      return { compacting: true };
    });

    const modelAnswer = (chatId: string, agent: MemberRec | undefined) => ({
      model: modelsOf(st()).get(chatId) ?? null,
      agentModel: agentModel(agent),
    });

    r.on("GET", "/api/agent-chats/:chatId/model", (ctx) => {
      const at = inWorkspace(st(), ctx);
      const { chat, agent } = ownChat(st(), at, ctx.params.chatId);
      return modelAnswer(chat.id, agent);
    });

    r.on("PUT", "/api/agent-chats/:chatId/model", (ctx) => {
      const at = inWorkspace(st(), ctx);
      const { chat, agent } = ownChat(st(), at, ctx.params.chatId);
      if (!agent || agent.removedAt || !managesAgent(agent, at.me)) {
        throw new HttpError(
          403,
          `Only people who manage ${agent?.displayName ?? "this agent"} can change its model.`,
        );
      }
      const given = field(ctx.body, "model");
      const name = typeof given === "string" ? given.trim() : given;
      if (name === null || (typeof name === "string" && name.toLowerCase() === "default")) {
        modelsOf(st()).delete(chat.id);
      } else if (typeof name === "string" && MODEL_NAME.test(name)) {
        modelsOf(st()).set(chat.id, name);
      } else {
        throw new HttpError(
          400,
          "That isn't a model name. Try /model sonnet, /model opus or /model default.",
        );
      }
      return modelAnswer(chat.id, agent);
    });

    return r;
  }

  control(below: Router): Router {
    const r = new Layered(below);
    // Messages the controls post or deliver in a chat are answered like any other.
    r.on("POST", "/_control/live/message", this.answering(below, "POST"));
    r.on("POST", "/_control/scheduled/deliver", this.answering(below, "POST"));
    r.on("POST", "/_control/scheduled/due", this.answering(below, "POST"));
    return r;
  }
}
