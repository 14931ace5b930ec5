// Claude Code and Codex sessions on people's computers, imported into their chat with an
// agent as past conversations. Each computer (gateway) offers its sessions by folder; an import
// keeps a session's latest 300 turns (the rest stay on the computer), masks secrets, cuts long
// texts, and later imports of the same session append only the turns added since.
//
// REST (the viewer's own chat; importing needs the agent to be the viewer's, usable, not a job
// agent, and the "history-import" feature; the computer must be the viewer's own, online, and
// offer history import — else 403, 404 or 409 with a plain message):
// - GET /api/agent-chats/:chatId/history/folders?gatewayId=: {folders}, latest first.
// - GET /api/agent-chats/:chatId/history/sessions?gatewayId=&folder=: {sessions}, latest first,
//   with `imported` (into this chat) and `newTurns` (added since).
// - GET /api/agent-chats/:chatId/history/sessions/:runtime/:sessionId?gatewayId=: a preview.
// - POST /api/agent-chats/:chatId/history/import {gatewayId, sessions: [{runtime, sessionId}]}
//   (1 to 20): {results}, one per session in order: "imported", "appended", "unchanged" or
//   "failed" with its error.
// - DELETE /api/agent-chats/:chatId/history/imports/:importId: takes the conversation out.
// Controls:
// - POST /_control/history/fail {sessionId, error?, times?}: that session's next imports fail
//   (`times`, default 1) with the error (default "The session file changed while reading it.").
// - POST /_control/history/turns {sessionId, turns: [{prompt, reply, images?, steps?}]}: new
//   turns on the computer (an import then appends them).
// - POST /_control/history/sessions {gatewayId, folder, runtime?, title, turns, …}: a session.
import type { Controls } from "./control.ts";
import { HttpError, Layered, field, text, type Router } from "./http.ts";
import {
  chatStore,
  historyMessage,
  newSegment,
  ownChat,
  removeSegment,
  type ImportInfo,
  type Segment,
} from "./agentChats.ts";
import { FAILURE, SESSIONS } from "./historySeed.ts";
import { agentInfo, canUseAgent, isRec, nowIso } from "./named.ts";
import { inWorkspace, type InWorkspace } from "./rest.ts";
import {
  newId,
  type ConversationRec,
  type GatewayRec,
  type MemberRec,
  type State,
} from "./state.ts";

export type Runtime = "claude-code" | "codex";
const RUNTIMES: Runtime[] = ["claude-code", "codex"];

/** An import keeps a session's latest turns, and cuts long texts. */
export const KEEP_TURNS = 300;
const PROMPT_MAX = 8000;
const REPLY_MAX = 12000;
const PICK_MAX = 20;

export interface TurnRec {
  at: string;
  prompt: string;
  images: number;
  reply: string;
  replyAt: string;
  steps: string[];
}

export interface SessionRec {
  gatewayId: string;
  runtime: Runtime;
  sessionId: string;
  title: string;
  gitBranch: string | null;
  cwd: string;
  startedAt: string;
  turns: TurnRec[];
  folderGone: boolean;
}

interface HistoryStore {
  sessions: SessionRec[];
  failures: { sessionId: string; error: string; times: number }[];
}

const stores = new WeakMap<State, HistoryStore>();

export function historyStore(state: State): HistoryStore {
  let s = stores.get(state);
  if (!s) {
    s = { sessions: [], failures: [] };
    stores.set(state, s);
  }
  return s;
}

const RUNTIME_NAMES: Record<string, string> = { "claude-code": "Claude Code", codex: "Codex" };
const runtimeName = (r: unknown) => RUNTIME_NAMES[String(r)] ?? "an ACP agent";

// Secrets are masked before anything leaves the computer's history: keys and tokens by their
// well-known shapes, and the value of anything called a key, token, secret or password.
const SECRETS: RegExp[] = [
  /\bsk-[A-Za-z0-9_-]{16,}/g,
  /\bgh[pousr]_[A-Za-z0-9]{20,}/g,
  /\bxox[abprs]-[A-Za-z0-9-]{10,}/g,
  /\bAKIA[0-9A-Z]{16}\b/g,
  /\beyJ[A-Za-z0-9_-]{10,}\.[A-Za-z0-9_-]{10,}\.[A-Za-z0-9_-]{10,}/g,
];
const NAMED_SECRET =
  /\b([A-Za-z0-9_]*(?:API_?KEY|TOKEN|SECRET|PASSWORD)[A-Za-z0-9_]*)(\s*[=:]\s*)("?)([^\s"']{6,})\3/gi;

export function maskSecrets(s: string): string {
  let out = s.replace(
    NAMED_SECRET,
    (_all, name, sep, quote) => `${name}${sep}${quote}••••••${quote}`,
  );
  for (const re of SECRETS) out = out.replace(re, "••••••");
  return out;
}

function cut(s: string, max: number): string {
  return s.length > max ? `${s.slice(0, max - 1)}…` : s;
}

/** A turn's reply as saved: its tool steps, one line each, then the reply. */
function savedReply(turn: TurnRec): string {
  const steps = turn.steps.map((step) => `\`${maskSecrets(step).replace(/`/g, "'")}\``);
  const reply = cut(maskSecrets(turn.reply), REPLY_MAX);
  return steps.length ? `${steps.join("\n")}\n\n${reply}` : reply;
}

export class HistoryStandin {
  constructor(private readonly controls: Controls) {}

  private get state(): State {
    return this.controls.state;
  }

  private get store(): HistoryStore {
    return historyStore(this.state);
  }

  /** The viewer's chat, when they may import into it. */
  private importable(at: InWorkspace, chatId: string | undefined) {
    const { chat, agent } = ownChat(this.state, at, chatId);
    if (!at.ws.features.includes("history-import")) {
      throw new HttpError(403, "History import isn't turned on in this workspace.");
    }
    if (!agent || agent.removedAt) throw new HttpError(409, "This agent was removed.");
    const info = agentInfo(agent);
    if (info.ownerMemberId !== at.me.id) {
      throw new HttpError(
        403,
        `Only ${agent.displayName}'s owner can bring history into its chat.`,
      );
    }
    if (!canUseAgent(agent, at.me)) {
      throw new HttpError(403, `${agent.displayName} isn't shared with you anymore.`);
    }
    if (typeof info.job === "string" && info.job) {
      throw new HttpError(
        403,
        `${agent.displayName} is a job agent: it doesn't take imported history.`,
      );
    }
    return { chat, agent };
  }

  /** The viewer's own computer, when its history can be read now. */
  private computer(at: InWorkspace, gatewayId: unknown): GatewayRec {
    if (typeof gatewayId !== "string" || !gatewayId)
      throw new HttpError(400, "Say which computer.");
    const g = this.state.gateways.find((x) => x.id === gatewayId && x.workspaceId === at.ws.id);
    if (!g) throw new HttpError(404, "That computer isn't here.");
    if (g.ownerMemberId !== at.me.id) {
      throw new HttpError(403, `${g.name} isn't yours: you can only import your own sessions.`);
    }
    if (!g.online) {
      throw new HttpError(
        409,
        `${g.name} is offline. Start Pellmora's gateway there to see its history.`,
      );
    }
    if (g.info?.historyImport !== true) {
      throw new HttpError(409, `Update Pellmora's gateway on ${g.name} to import its history.`);
    }
    return g;
  }

  private sessionsOn(g: GatewayRec): SessionRec[] {
    return this.store.sessions.filter((s) => s.gatewayId === g.id);
  }

  private find(g: GatewayRec, runtime: unknown, sessionId: unknown): SessionRec | undefined {
    return this.sessionsOn(g).find((s) => s.runtime === runtime && s.sessionId === sessionId);
  }

  /** The conversation of the chat this session was imported into, if it still is. */
  private importOf(chat: ConversationRec, g: GatewayRec, s: SessionRec): Segment | undefined {
    return chatStore(this.state).segments.find(
      (x) =>
        x.chatId === chat.id &&
        x.imported?.gatewayId === g.id &&
        x.imported.runtime === s.runtime &&
        x.imported.sessionId === s.sessionId,
    );
  }

  private resumeNote(agent: MemberRec, g: GatewayRec, s: SessionRec): string | null {
    const info = agentInfo(agent);
    const name = agent.displayName;
    const fresh = "Continuing starts a new session with this conversation as context.";
    if (s.folderGone) {
      return `Its folder isn't on ${g.name} anymore, so ${name} can't resume it. ${fresh}`;
    }
    if (info.runtime !== s.runtime) {
      return `${name} runs ${runtimeName(info.runtime)}, so it can't pick up a ${runtimeName(s.runtime)} session. ${fresh}`;
    }
    if (info.gatewayId !== g.id) {
      const home = this.state.gateways.find((x) => x.id === info.gatewayId);
      return `${name} runs on ${home ? home.name : "no computer yet"}, so it can't pick up a session from ${g.name}. ${fresh}`;
    }
    return null;
  }

  private sessionView(chat: ConversationRec, g: GatewayRec, s: SessionRec) {
    const done = this.importOf(chat, g, s);
    const last = s.turns.at(-1);
    return {
      runtime: s.runtime,
      sessionId: s.sessionId,
      title: s.title,
      firstPrompt: cut(maskSecrets(s.turns[0]?.prompt ?? ""), 500),
      gitBranch: s.gitBranch,
      cwd: s.cwd,
      startedAt: s.startedAt,
      updatedAt: last?.replyAt ?? s.startedAt,
      messages: s.turns.length * 2,
      imported: !!done,
      newTurns: done ? Math.max(0, s.turns.length - done.imported!.turns) : 0,
    };
  }

  /** Writes turns into a conversation as the person's prompts and the agent's replies. */
  private writeTurns(
    chat: ConversationRec,
    segment: Segment,
    me: MemberRec,
    agent: MemberRec,
    turns: TurnRec[],
  ) {
    for (const turn of turns) {
      historyMessage(
        this.state,
        chat,
        segment,
        me,
        cut(maskSecrets(turn.prompt), PROMPT_MAX),
        turn.at,
      );
      historyMessage(this.state, chat, segment, agent, savedReply(turn), turn.replyAt);
    }
  }

  /**
   * Imports one session into a chat: a new conversation of its latest turns, or the turns added
   * since an earlier import. `upTo` imports only the session's first turns (the seed uses it).
   */
  importSession(
    chat: ConversationRec,
    me: MemberRec,
    agent: MemberRec,
    g: GatewayRec,
    s: SessionRec,
    upTo = s.turns.length,
  ): { status: "imported" | "appended" | "unchanged"; conversationId: string } {
    const turns = s.turns.slice(0, upTo);
    const done = this.importOf(chat, g, s);
    if (done) {
      const info = done.imported!;
      const added = turns.slice(info.turns);
      if (!added.length) return { status: "unchanged", conversationId: done.id };
      this.writeTurns(chat, done, me, agent, added);
      info.turns = turns.length;
      return { status: "appended", conversationId: done.id };
    }
    const kept = turns.slice(-KEEP_TURNS);
    const info: ImportInfo = {
      id: newId(this.state, "imp"),
      gatewayId: g.id,
      runtime: s.runtime,
      sessionId: s.sessionId,
      cwd: s.folderGone ? null : s.cwd,
      computerName: g.name,
      resumable: this.resumeNote(agent, g, s) === null,
      skipped: turns.length - kept.length,
      turns: turns.length,
    };
    const segment = newSegment(this.state, chat, {
      title: s.title,
      startedAt: kept[0]?.at ?? s.startedAt,
      imported: info,
    });
    this.writeTurns(chat, segment, me, agent, kept);
    return { status: "imported", conversationId: segment.id };
  }

  /** A planned failure for this session, used up as it's taken. */
  private plannedFailure(sessionId: string): string | null {
    const rule = this.store.failures.find((f) => f.sessionId === sessionId);
    if (!rule) return null;
    rule.times -= 1;
    if (rule.times <= 0) this.store.failures = this.store.failures.filter((f) => f !== rule);
    return rule.error;
  }

  api(below: Router): Router {
    const r = new Layered(below);
    const st = () => this.state;
    const base = "/api/agent-chats/:chatId/history";

    r.on("GET", `${base}/folders`, (ctx) => {
      const at = inWorkspace(st(), ctx);
      this.importable(at, ctx.params.chatId);
      const g = this.computer(at, ctx.query.get("gatewayId"));
      const folders = new Map<
        string,
        { path: string; claudeCode: number; codex: number; lastActiveAt: string }
      >();
      for (const s of this.sessionsOn(g)) {
        const f = folders.get(s.cwd) ?? {
          path: s.cwd,
          claudeCode: 0,
          codex: 0,
          lastActiveAt: s.startedAt,
        };
        if (s.runtime === "codex") f.codex += 1;
        else f.claudeCode += 1;
        const last = s.turns.at(-1)?.replyAt ?? s.startedAt;
        if (last > f.lastActiveAt) f.lastActiveAt = last;
        folders.set(s.cwd, f);
      }
      return {
        folders: [...folders.values()].sort((a, b) => b.lastActiveAt.localeCompare(a.lastActiveAt)),
      };
    });

    r.on("GET", `${base}/sessions`, (ctx) => {
      const at = inWorkspace(st(), ctx);
      const { chat } = this.importable(at, ctx.params.chatId);
      const g = this.computer(at, ctx.query.get("gatewayId"));
      const folder = ctx.query.get("folder") ?? "";
      return {
        sessions: this.sessionsOn(g)
          .filter((s) => s.cwd === folder)
          .map((s) => this.sessionView(chat, g, s))
          .sort((a, b) => b.updatedAt.localeCompare(a.updatedAt)),
      };
    });

    r.on("GET", `${base}/sessions/:runtime/:sessionId`, (ctx) => {
      const at = inWorkspace(st(), ctx);
      const { agent } = this.importable(at, ctx.params.chatId);
      const g = this.computer(at, ctx.query.get("gatewayId"));
      const s = this.find(g, ctx.params.runtime, ctx.params.sessionId);
      if (!s) throw new HttpError(404, `That session isn't on ${g.name} anymore.`);
      const kept = s.turns.slice(-KEEP_TURNS);
      const note = this.resumeNote(agent!, g, s);
      return {
        resumable: note === null,
        resumeNote: note,
        skipped: s.turns.length - kept.length,
        turns: kept.map((t, i) => ({
          key: `${s.sessionId}:${s.turns.length - kept.length + i}`,
          at: t.at,
          prompt: maskSecrets(t.prompt),
          images: t.images,
          reply: maskSecrets(t.reply),
          replyAt: t.replyAt,
          steps: t.steps.map(maskSecrets),
        })),
      };
    });

    r.on("POST", `${base}/import`, (ctx) => {
      const at = inWorkspace(st(), ctx);
      const { chat, agent } = this.importable(at, ctx.params.chatId);
      const g = this.computer(at, field(ctx.body, "gatewayId"));
      const asked = field(ctx.body, "sessions");
      if (!Array.isArray(asked) || !asked.length)
        throw new HttpError(400, "Pick at least one session.");
      if (asked.length > PICK_MAX) {
        throw new HttpError(400, `An import takes at most ${PICK_MAX} sessions.`);
      }
      const results = asked.map((pick) => {
        const runtime = isRec(pick) ? pick.runtime : undefined;
        const sessionId = isRec(pick) ? pick.sessionId : undefined;
        const s = this.find(g, runtime, sessionId);
        if (!s) {
          return {
            status: "failed",
            conversationId: null,
            error: `That session isn't on ${g.name} anymore.`,
          };
        }
        const planned = this.plannedFailure(s.sessionId);
        if (planned) return { status: "failed", conversationId: null, error: planned };
        return { ...this.importSession(chat, at.me, agent!, g, s), error: null };
      });
      return { results };
    });

    r.on("DELETE", `${base}/imports/:importId`, (ctx) => {
      const at = inWorkspace(st(), ctx);
      const { chat } = ownChat(st(), at, ctx.params.chatId);
      const segment = chatStore(st()).segments.find(
        (x) => x.chatId === chat.id && x.imported?.id === ctx.params.importId,
      );
      if (!segment) throw new HttpError(404, "That import isn't in this chat.");
      if (chat.currentConversationId === segment.id) {
        throw new HttpError(
          409,
          "This is the current conversation: start a new one before taking it out.",
        );
      }
      // Its messages were never sent live (it isn't the current conversation): nothing to tell.
      removeSegment(st(), segment);
      return {};
    });

    return r;
  }

  control(below: Router): Router {
    const r = new Layered(below);
    const st = () => this.state;

    r.on("POST", "/_control/history/fail", ({ body }) => {
      const sessionId = text(body, "sessionId");
      if (!this.store.sessions.some((s) => s.sessionId === sessionId)) {
        throw new HttpError(404, `No session ${sessionId || "(none given)"}.`);
      }
      const rule = {
        sessionId,
        error: text(body, "error") || FAILURE,
        times: Math.max(1, Number(field(body, "times") ?? 1) || 1),
      };
      this.store.failures.push(rule);
      return rule;
    });

    r.on("POST", "/_control/history/turns", ({ body }) => {
      const s = this.store.sessions.find((x) => x.sessionId === text(body, "sessionId"));
      if (!s) throw new HttpError(404, `No session ${text(body, "sessionId") || "(none given)"}.`);
      const turns = field(body, "turns");
      if (!Array.isArray(turns) || !turns.length) throw new HttpError(400, "turns must be a list.");
      s.turns.push(...turns.map((t) => turnFrom(t, nowIso())));
      return { sessionId: s.sessionId, turns: s.turns.length };
    });

    r.on("POST", "/_control/history/sessions", ({ body }) => {
      const g = st().gateways.find((x) => x.id === text(body, "gatewayId"));
      if (!g) throw new HttpError(404, "No such computer.");
      const runtime = text(body, "runtime") || "claude-code";
      if (!RUNTIMES.includes(runtime as Runtime)) {
        throw new HttpError(400, 'runtime must be "claude-code" or "codex".');
      }
      const folder = text(body, "folder");
      if (!folder) throw new HttpError(400, "Say which folder.");
      const turns = field(body, "turns");
      const at = nowIso();
      const s: SessionRec = {
        gatewayId: g.id,
        runtime: runtime as Runtime,
        sessionId: text(body, "sessionId") || newId(st(), "session"),
        title: text(body, "title") || "Untitled session",
        gitBranch: text(body, "gitBranch") || null,
        cwd: folder,
        startedAt: at,
        turns: (Array.isArray(turns) ? turns : []).map((t) => turnFrom(t, at)),
        folderGone: field(body, "folderGone") === true,
      };
      this.store.sessions.push(s);
      return { session: { ...s, turns: s.turns.length } };
    });

    return r;
  }
}

/** The seeded sessions on a computer, their times counted back from `now`. */
export function seedSessions(state: State, g: GatewayRec, now: number): SessionRec[] {
  const hours = (h: number) => new Date(now - h * 3_600_000).toISOString();
  const made = SESSIONS.map((seed): SessionRec => {
    const gap = seed.gapHours ?? 0.1;
    return {
      gatewayId: g.id,
      runtime: seed.runtime,
      sessionId: seed.sessionId,
      title: seed.title,
      gitBranch: seed.gitBranch,
      cwd: seed.folder,
      startedAt: hours(seed.startedHoursAgo),
      folderGone: seed.folderGone === true,
      turns: seed.turns.map((t, i) => {
        const asked = seed.startedHoursAgo - i * gap;
        return {
          at: hours(asked),
          prompt: t.prompt,
          images: t.images ?? 0,
          reply: t.reply,
          // Replies take a minute or two.
          replyAt: hours(asked - (1 + (i % 2)) / 60),
          steps: t.steps ?? [],
        };
      }),
    };
  });
  const store = historyStore(state);
  store.sessions = [...store.sessions.filter((s) => s.gatewayId !== g.id), ...made];
  store.failures = [];
  return made;
}

function turnFrom(t: unknown, at: string): TurnRec {
  if (!isRec(t) || typeof t.prompt !== "string" || typeof t.reply !== "string") {
    throw new HttpError(400, "Each turn needs a prompt and a reply.");
  }
  return {
    at,
    prompt: t.prompt,
    reply: t.reply,
    replyAt: at,
    images: Number(t.images) || 0,
    steps: Array.isArray(t.steps) ? t.steps.map(String) : [],
  };
}
