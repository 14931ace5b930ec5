// An agent's memory: its records, the conversations it learned in ("episodes"), its numbers
// and denials, and a recall test that works out what a run would be given. Every list is
// limited to what the viewer could read; the stats count what they can't see by scope.
//
// Who sees a memory: workspace scope, everyone; owner and project scope, the agent's owner;
// conversation scope, the person it's kept for (and the owner where they can read that
// conversation); episode scope, whoever can read where it came from (the owner when that place
// is no conversation here). The owner may change every memory they see; others only those they
// added themselves.
//
// REST (403 "… isn't turned on" without the "agent-memory" feature; PATCH also needs
// "memory-scopes"):
// - GET /api/agents/:id/memories[?history=1]: live ones (and replaced ones with history).
// - POST /api/agents/:id/memories {content, kind?, scope?, roomId?, createdAt?}: the owner's
//   default to scope "owner"; anyone else keeps one for themselves in a conversation they're in
//   (scope "conversation" and roomId).
// - PUT /api/agents/:id/memories/:memoryId {pinned?, reviewed?, content?, kind?, expiresAt?}
// - PATCH /api/agents/:id/memories/:memoryId {scope: "owner" | "workspace"} (owner only).
// - POST /api/agents/:id/memories/:memoryId/flag; DELETE …/:memoryId (with its older versions).
// - GET /api/agents/:id/episodes (last 30 days); GET /api/agents/:id/episodes/:episodeId.
// - GET /api/agents/:id/stats: {memory: {pinned, pinnedMax, hidden, recalledPerRun, denials,
//   denialList, denialsHidden}, runsThisWeek, averageSeconds, successRate, recent} (the run
//   figures are agentStats.ts's; without the feature only they are answered).
// - POST /api/agents/:id/memory/test {askerId, roomId, message}: pinned memories the asker may
//   have are core; the others sharing a word stem with the message match (best 12 by words in
//   common, then recall count, then newest); memories the asker can't have that are pinned or
//   match are left out with a reason; `notInRoom` when the asker isn't a member of the room;
//   `all` when the asker may have 12 or fewer.
// Controls:
// - POST /_control/memories {agentId, content, ...record}: adds a memory and answers it. People
//   by name or id (addedBy, requesterId, flaggedBy, updatedBy), roomId by room name or id,
//   `episode` (an episode id) for learnedFrom; source defaults to saved by the agent.
import type { Controls } from "./control.ts";
import { HttpError, Layered, field, text, type Ctx, type Router } from "./http.ts";
import {
  DENIALS,
  EPISODES,
  MEMORIES,
  NUMBERS,
  type SeedPerson,
  type SeedPlace,
} from "./memorySeed.ts";
import {
  agentNamed,
  firstName,
  isRec,
  mayRead,
  nowIso,
  ownerOf,
  person,
  timeField,
  whereOf,
  workspaceOf,
} from "./named.ts";
import { conversationFor, inWorkspace, type InWorkspace } from "./rest.ts";
import { runStats } from "./agentStats.ts";
import {
  newId,
  type ConversationRec,
  type MemberRec,
  type State,
  type WorkspaceRec,
} from "./state.ts";

type Rec = Record<string, unknown>;

export const KINDS = ["fact", "preference", "decision", "commitment", "procedure", "person"];
const SCOPES = ["owner", "workspace", "project", "conversation", "episode"];
const CONTENT_MAX = 2000;
const PINNED_MAX = 15;
const MATCH_MAX = 12;
const EPISODE_DAYS = 30;
const DAY_MS = 86_400_000;

export interface MemoryRec {
  agentId: string;
  id: string;
  content: string;
  kind: string;
  source: string;
  learnedFrom: {
    id: string;
    kind: string;
    name: string;
    roomId: string | null;
    where: string;
  } | null;
  roomId: string | null;
  scope: string;
  requesterId: string | null;
  addedBy: string | null;
  createdAt: string;
  updatedAt: string | null;
  updatedBy: string | null;
  expiresAt: string | null;
  pinned: boolean;
  recallCount: number;
  lastRecalledAt: string | null;
  needsReview: boolean;
  flaggedBy: string | null;
  supersededBy: string | null;
  supersededAt: string | null;
}

export interface EpisodeRec extends Rec {
  agentId: string;
  id: string;
  kind: string;
  name: string;
  roomId: string | null;
  where: string;
  lastActivityAt: string;
}

interface DenialRec extends Rec {
  agentId: string;
  at: string;
  roomId: string | null;
}

interface MemoryStore {
  memories: MemoryRec[];
  episodes: EpisodeRec[];
  denials: DenialRec[];
  numbers: Map<string, { recalledPerRun: number | null; runsThisWeek: number }>;
}

const stores = new WeakMap<State, MemoryStore>();

export function memoryStore(state: State): MemoryStore {
  let s = stores.get(state);
  if (!s) {
    s = { memories: [], episodes: [], denials: [], numbers: new Map() };
    stores.set(state, s);
  }
  return s;
}

// ---- Matching words ----

const STOP = new Set(
  (
    "the and for what did does about with that this from have our are was were you your who how " +
    "when should will can into its there they them then than any all out why where which has had " +
    "not but just been being also tell know"
  ).split(" "),
);
const WORD = /[\p{L}\p{N}]+(?:[./-][\p{L}\p{N}]+)*/gu;
const ENDINGS = ["ing", "ed", "es", "s", "e"];

export function stem(word: string): string {
  const ending = ENDINGS.find((e) => word.endsWith(e) && word.length > e.length + 3);
  return ending ? word.slice(0, -ending.length) : word;
}

/** The stems of a text's words worth matching, each once, in order. */
export function stems(text: string): string[] {
  const out: string[] = [];
  for (const [word] of text.toLowerCase().matchAll(WORD)) {
    if ([...word].length < 3 || STOP.has(word)) continue;
    const s = stem(word);
    if (!out.includes(s)) out.push(s);
  }
  return out;
}

// ---- Records ----

const isLive = (m: MemoryRec) => !m.supersededBy;
const isExpired = (m: MemoryRec, now: number) => !!m.expiresAt && Date.parse(m.expiresAt) <= now;
/** Where a memory came from: the place of its episode, else the conversation it was saved in. */
const placeOf = (m: MemoryRec) => (m.learnedFrom ? m.learnedFrom.roomId : m.roomId);

export class MemoryStandin {
  constructor(private readonly controls: Controls) {}

  private get state(): State {
    return this.controls.state;
  }

  private get store(): MemoryStore {
    return memoryStore(this.state);
  }

  private member(id: string | null | undefined): MemberRec | undefined {
    return id ? this.state.members.find((m) => m.id === id) : undefined;
  }

  private room(id: string | null | undefined): ConversationRec | undefined {
    return id ? this.state.conversations.find((c) => c.id === id) : undefined;
  }

  private reads(roomId: string | null, who: MemberRec): boolean {
    const room = this.room(roomId);
    return !!room && mayRead(room, who.id);
  }

  /** A place as the server's texts name it. */
  private place(roomId: string | null, fallback = "a conversation"): string {
    const room = this.room(roomId);
    if (!room) return fallback;
    if (room.kind === "room") return `#${room.name ?? "room"}`;
    if (room.kind === "agent") {
      const person = room.memberIds.map((id) => this.member(id)).find((m) => m?.kind === "human");
      return `${firstName(person)}'s private chat with ${this.member(room.agentId)?.displayName ?? "an agent"}`;
    }
    return "a direct message";
  }

  private isOwner(agent: MemberRec, who: MemberRec): boolean {
    return ownerOf(agent) === who.id;
  }

  sees(m: MemoryRec, viewer: MemberRec, agent: MemberRec): boolean {
    const owner = this.isOwner(agent, viewer);
    switch (m.scope) {
      case "workspace":
        return true;
      case "conversation":
        return m.requesterId === viewer.id || (owner && this.reads(m.roomId, viewer));
      case "episode": {
        const from = placeOf(m);
        return this.room(from) ? this.reads(from, viewer) : owner;
      }
      default:
        return owner;
    }
  }

  private canChange(m: MemoryRec, viewer: MemberRec, agent: MemberRec): boolean {
    return this.isOwner(agent, viewer) || (m.source === "person" && m.addedBy === viewer.id);
  }

  view(m: MemoryRec, viewer: MemberRec, agent: MemberRec): Rec {
    const { agentId: _a, ...rest } = m;
    return { ...rest, canChange: this.canChange(m, viewer, agent) };
  }

  // ---- Access ----

  private agentFor(ctx: Ctx, feature = "agent-memory"): { at: InWorkspace; agent: MemberRec } {
    const at = inWorkspace(this.state, ctx);
    const agent = this.state.members.find(
      (m) => m.id === ctx.params.agentId && m.workspaceId === at.ws.id && m.kind === "agent",
    );
    if (!agent) throw new HttpError(404, "That agent isn't here.");
    needFeature(at.ws, feature);
    return { at, agent };
  }

  /** A memory of the agent the viewer can see; 404 otherwise (its existence stays private). */
  private visible(ctx: Ctx): { at: InWorkspace; agent: MemberRec; m: MemoryRec } {
    const { at, agent } = this.agentFor(ctx);
    const m = this.store.memories.find(
      (x) => x.id === ctx.params.memoryId && x.agentId === agent.id,
    );
    if (!m || !this.sees(m, at.me, agent)) throw new HttpError(404, "That memory isn't here.");
    return { at, agent, m };
  }

  private changeable(ctx: Ctx) {
    const found = this.visible(ctx);
    if (!this.canChange(found.m, found.at.me, found.agent)) {
      const owner = firstName(this.member(ownerOf(found.agent)));
      throw new HttpError(403, `Only ${owner} can change ${found.agent.displayName}'s memories.`);
    }
    return found;
  }

  private olderVersions(m: MemoryRec): MemoryRec[] {
    const out: MemoryRec[] = [];
    const queue = [m.id];
    while (queue.length) {
      const id = queue.shift()!;
      for (const x of this.store.memories) {
        if (x.supersededBy === id && !out.includes(x)) {
          out.push(x);
          queue.push(x.id);
        }
      }
    }
    return out;
  }

  // ---- Recall ----

  /** Why a run asked by `asker` in `room` doesn't get a memory; null when it does. */
  private withheld(
    m: MemoryRec,
    asker: MemberRec,
    room: ConversationRec,
    agent: MemberRec,
    now: number,
  ): string | null {
    if (isExpired(m, now)) return "Expired: no run gets it";
    const who = firstName(asker);
    const owner = firstName(this.member(ownerOf(agent)));
    switch (m.scope) {
      case "workspace":
        return null;
      case "project":
        // No projects here: only the owner is in them.
        return this.isOwner(agent, asker) ? null : `From a project ${who} isn't in`;
      case "conversation":
        if (m.requesterId === asker.id && m.roomId === room.id) return null;
        return m.requesterId === asker.id
          ? `Kept for ${who} in ${this.place(m.roomId, "another conversation")}, not here`
          : `Kept for ${firstName(this.member(m.requesterId))} in ${this.place(m.roomId, "another conversation")}`;
      case "episode": {
        const from = placeOf(m);
        const readable = this.room(from) ? this.reads(from, asker) : this.isOwner(agent, asker);
        return readable
          ? null
          : `From ${this.place(from, m.learnedFrom?.where)}, which ${who} can't read`;
      }
      default:
        return this.isOwner(agent, asker)
          ? null
          : `${owner}'s own: only ${owner}'s requests get it`;
    }
  }

  recall(
    viewer: MemberRec,
    agent: MemberRec,
    asker: MemberRec,
    room: ConversationRec,
    message: string,
  ): Rec {
    const empty = () => ({ items: [] as Rec[], unseen: 0 });
    if (!room.memberIds.includes(asker.id)) {
      return {
        notInRoom: true,
        core: empty(),
        matched: empty(),
        alsoGiven: empty(),
        leftOut: empty(),
        matchedTotal: 0,
        unmatched: 0,
        all: false,
        total: 0,
        prompt: [],
      };
    }
    const now = Date.now();
    const asked = stems(message);
    const live = this.store.memories.filter((m) => m.agentId === agent.id && isLive(m));
    const score = (m: MemoryRec) => {
      const words = stems(m.content);
      return asked.filter((s) => words.includes(s)).length;
    };
    const better = (a: MemoryRec, b: MemoryRec) =>
      score(b) - score(a) ||
      b.recallCount - a.recallCount ||
      b.createdAt.localeCompare(a.createdAt) ||
      a.id.localeCompare(b.id);
    const newest = (a: MemoryRec, b: MemoryRec) =>
      b.createdAt.localeCompare(a.createdAt) || a.id.localeCompare(b.id);

    const usable = live.filter((m) => this.withheld(m, asker, room, agent, now) === null);
    const core = usable.filter((m) => m.pinned).sort(newest);
    const rest = usable.filter((m) => !m.pinned);
    const matching = rest.filter((m) => score(m) > 0).sort(better);
    const all = usable.length <= MATCH_MAX;
    const matched = all ? matching : matching.slice(0, MATCH_MAX);
    const unmatched = rest.filter((m) => score(m) === 0).sort(newest);
    const alsoGiven = all ? unmatched : unmatched.slice(0, Math.max(0, MATCH_MAX - matched.length));
    const leftOut = live
      .filter((m) => !usable.includes(m) && (m.pinned || score(m) > 0))
      .sort(better);

    const privateFrom = (m: MemoryRec): string | null => {
      const from = this.room(placeOf(m));
      return from && from.private && from.id !== room.id ? this.place(from.id) : null;
    };
    const group = (list: MemoryRec[], reason = false) => {
      const seen = list.filter((m) => this.sees(m, viewer, agent));
      return {
        items: seen.map((m) => ({
          memoryId: m.id,
          kind: m.kind,
          content: m.content,
          privateFrom: privateFrom(m),
          reason: reason ? this.withheld(m, asker, room, agent, now) : null,
        })),
        unseen: list.length - seen.length,
      };
    };
    const line = (m: MemoryRec) => {
      const from = privateFrom(m);
      const mark = from ? ` (private: from ${from}; share only what's asked for)` : "";
      return `- ${core.includes(m) ? "(core) " : ""}${m.content}${mark}`;
    };
    // Only lines the viewer may read: the others are counted as unseen in their groups.
    const lines = [...core, ...matched, ...alsoGiven]
      .filter((m) => this.sees(m, viewer, agent))
      .map(line);
    return {
      notInRoom: false,
      core: group(core),
      matched: group(matched),
      alsoGiven: group(alsoGiven),
      leftOut: group(leftOut, true),
      matchedTotal: matching.length,
      unmatched: unmatched.length,
      all,
      total: usable.length,
      prompt: lines.length ? [`What ${agent.displayName} remembers:`, ...lines] : [],
    };
  }

  // ---- Episodes and numbers ----

  private episodeSeen(e: EpisodeRec, viewer: MemberRec, agent: MemberRec): boolean {
    return this.room(e.roomId) ? this.reads(e.roomId, viewer) : this.isOwner(agent, viewer);
  }

  private episodeView(e: EpisodeRec, viewer: MemberRec, agent: MemberRec, detail: boolean): Rec {
    const { agentId: _a, decisionList, actionList, openQuestions, ...rest } = e;
    const learned = this.store.memories.filter(
      (m) =>
        m.agentId === agent.id &&
        isLive(m) &&
        m.source === "learned" &&
        m.learnedFrom?.id === e.id &&
        this.sees(m, viewer, agent),
    ).length;
    return {
      ...rest,
      learned,
      ...(detail ? { decisionList, actionList, openQuestions } : {}),
    };
  }

  stats(viewer: MemberRec, agent: MemberRec, ws: WorkspaceRec): Rec {
    const now = Date.now();
    const numbers = this.store.numbers.get(agent.id);
    const runs = runStats(this.state, agent, numbers?.runsThisWeek ?? 0, now);
    if (!ws.features.includes("agent-memory")) return runs;
    const live = this.store.memories.filter((m) => m.agentId === agent.id && isLive(m));
    const hidden = { owner: 0, conversation: 0, project: 0, episode: 0, workspace: 0 };
    for (const m of live) {
      if (!this.sees(m, viewer, agent)) hidden[m.scope as keyof typeof hidden] += 1;
    }
    const since = new Date(now - EPISODE_DAYS * DAY_MS).toISOString();
    const denials = this.store.denials.filter((d) => d.agentId === agent.id && d.at >= since);
    const shown = denials.filter((d) => this.reads(d.roomId, viewer));
    return {
      memory: {
        pinned: live.filter((m) => m.pinned && !isExpired(m, now)).length,
        pinnedMax: PINNED_MAX,
        hidden,
        recalledPerRun: numbers?.recalledPerRun ?? null,
        denials: denials.length,
        denialList: shown
          .sort((a, b) => b.at.localeCompare(a.at))
          .map(({ agentId: _a, ...rest }) => rest),
        denialsHidden: denials.length - shown.length,
      },
      ...runs,
    };
  }

  // ---- REST ----

  api(below: Router): Router {
    const r = new Layered(below);
    const st = () => this.state;
    const base = "/api/agents/:agentId";

    r.on("GET", `${base}/memories`, (ctx) => {
      const { at, agent } = this.agentFor(ctx);
      const history = ctx.query.get("history") === "1" || ctx.query.get("history") === "true";
      return this.store.memories
        .filter((m) => m.agentId === agent.id && (history || isLive(m)))
        .filter((m) => this.sees(m, at.me, agent))
        .sort((a, b) => b.createdAt.localeCompare(a.createdAt))
        .map((m) => this.view(m, at.me, agent));
    });

    r.on("POST", `${base}/memories`, (ctx) => {
      const { at, agent } = this.agentFor(ctx);
      if (agent.removedAt) throw new HttpError(409, "That agent was removed.");
      const content = text(ctx.body, "content").trim();
      if (!content || content.length > CONTENT_MAX) {
        throw new HttpError(400, "A memory is 1 to 2,000 characters.");
      }
      const kind = text(ctx.body, "kind") || "fact";
      if (!KINDS.includes(kind))
        throw new HttpError(400, `kind must be one of ${KINDS.join(", ")}.`);
      const owner = this.isOwner(agent, at.me);
      const asked = text(ctx.body, "scope");
      const roomId = text(ctx.body, "roomId") || null;
      const scope = asked || (owner ? (roomId ? "project" : "owner") : "conversation");
      if (!SCOPES.includes(scope))
        throw new HttpError(400, `scope must be one of ${SCOPES.join(", ")}.`);
      if (!owner && scope !== "conversation") {
        const name = firstName(this.member(ownerOf(agent)));
        throw new HttpError(
          403,
          `Only ${name} can add memories for everyone. Keep it for yourself in this conversation instead.`,
        );
      }
      if (scope === "conversation" || scope === "episode" || scope === "project") {
        if (!roomId) throw new HttpError(400, "Say which conversation it's for.");
        const room = conversationFor(st(), at, roomId);
        if (!room.memberIds.includes(at.me.id))
          throw new HttpError(403, "You're not in that conversation.");
      }
      const createdAt = timeField(ctx.body, "createdAt", nowIso()) ?? nowIso();
      const m = this.add(agent, {
        content,
        kind,
        source: "person",
        scope,
        roomId,
        addedBy: at.me.id,
        requesterId: scope === "conversation" ? at.me.id : null,
        createdAt,
      });
      return this.view(m, at.me, agent);
    });

    r.on("PUT", `${base}/memories/:memoryId`, (ctx) => {
      const { at, agent, m } = this.changeable(ctx);
      if (!isLive(m)) throw new HttpError(409, "That memory was replaced: change the newer one.");
      const body = isRec(ctx.body) ? ctx.body : {};
      const next: Partial<MemoryRec> = {};
      if ("content" in body) {
        const content = typeof body.content === "string" ? body.content.trim() : "";
        if (!content || content.length > CONTENT_MAX) {
          throw new HttpError(400, "A memory is 1 to 2,000 characters.");
        }
        if (content !== m.content) next.content = content;
      }
      if ("kind" in body) {
        if (typeof body.kind !== "string" || !KINDS.includes(body.kind)) {
          throw new HttpError(400, `kind must be one of ${KINDS.join(", ")}.`);
        }
        if (body.kind !== m.kind) next.kind = body.kind;
      }
      if ("expiresAt" in body) {
        const expiresAt = body.expiresAt;
        if (
          expiresAt !== null &&
          (typeof expiresAt !== "string" || Number.isNaN(Date.parse(expiresAt)))
        ) {
          throw new HttpError(400, "expiresAt must be a date, or null for never.");
        }
        const iso = expiresAt === null ? null : new Date(expiresAt).toISOString();
        if (iso !== m.expiresAt) next.expiresAt = iso;
      }
      if ("pinned" in body) {
        if (typeof body.pinned !== "boolean")
          throw new HttpError(400, "pinned must be true or false.");
        if (body.pinned && !m.pinned) {
          const pinned = this.store.memories.filter(
            (x) => x.agentId === agent.id && isLive(x) && x.pinned && !isExpired(x, Date.now()),
          ).length;
          if (pinned >= PINNED_MAX) {
            throw new HttpError(
              409,
              `${agent.displayName} already has ${PINNED_MAX} core memories. Unpin one first.`,
            );
          }
        }
      }
      if (body.reviewed === true) Object.assign(m, { needsReview: false, flaggedBy: null });
      if (typeof body.pinned === "boolean") m.pinned = body.pinned;
      if (Object.keys(next).length) {
        Object.assign(m, next, { updatedAt: nowIso(), updatedBy: at.me.id });
      }
      return this.view(m, at.me, agent);
    });

    r.on("PATCH", `${base}/memories/:memoryId`, (ctx) => {
      needFeature(inWorkspace(st(), ctx).ws, "memory-scopes");
      const { at, agent, m } = this.visible(ctx);
      if (!this.isOwner(agent, at.me)) {
        const owner = firstName(this.member(ownerOf(agent)));
        throw new HttpError(403, `Only ${owner} can share ${agent.displayName}'s memories.`);
      }
      const scope = text(ctx.body, "scope");
      if (scope !== "owner" && scope !== "workspace") {
        throw new HttpError(400, 'scope must be "owner" or "workspace".');
      }
      if (m.scope !== "owner" && m.scope !== "workspace") {
        throw new HttpError(
          409,
          "Only memories for your requests or for everyone can move between the two.",
        );
      }
      if (!isLive(m)) throw new HttpError(409, "That memory was replaced: change the newer one.");
      m.scope = scope;
      return this.view(m, at.me, agent);
    });

    r.on("POST", `${base}/memories/:memoryId/flag`, (ctx) => {
      const { at, agent, m } = this.visible(ctx);
      m.flaggedBy ??= at.me.id;
      return this.view(m, at.me, agent);
    });

    r.on("DELETE", `${base}/memories/:memoryId`, (ctx) => {
      const { m } = this.changeable(ctx);
      const gone = new Set([m, ...this.olderVersions(m)]);
      this.store.memories = this.store.memories.filter((x) => !gone.has(x));
      return {};
    });

    r.on("POST", `${base}/memory/test`, (ctx) => {
      const { at, agent } = this.agentFor(ctx);
      const asker = st().members.find(
        (m) =>
          m.id === text(ctx.body, "askerId") &&
          m.workspaceId === at.ws.id &&
          m.kind === "human" &&
          !m.removedAt,
      );
      if (!asker) throw new HttpError(404, "That person isn't in this workspace.");
      const room = conversationFor(st(), at, text(ctx.body, "roomId"));
      const message = text(ctx.body, "message");
      if (message.length > 4000) throw new HttpError(400, "A message is at most 4,000 characters.");
      return this.recall(at.me, agent, asker, room, message);
    });

    r.on("GET", `${base}/episodes`, (ctx) => {
      const { at, agent } = this.agentFor(ctx);
      const since = new Date(Date.now() - EPISODE_DAYS * DAY_MS).toISOString();
      return this.store.episodes
        .filter((e) => e.agentId === agent.id && e.lastActivityAt >= since)
        .filter((e) => this.episodeSeen(e, at.me, agent))
        .sort((a, b) => b.lastActivityAt.localeCompare(a.lastActivityAt))
        .map((e) => this.episodeView(e, at.me, agent, false));
    });

    r.on("GET", `${base}/episodes/:episodeId`, (ctx) => {
      const { at, agent } = this.agentFor(ctx);
      const e = this.store.episodes.find(
        (x) => x.id === ctx.params.episodeId && x.agentId === agent.id,
      );
      if (!e || !this.episodeSeen(e, at.me, agent)) {
        throw new HttpError(404, "It's gone, or you can't read it now.");
      }
      return this.episodeView(e, at.me, agent, true);
    });

    r.on("GET", `${base}/stats`, (ctx) => {
      const at = inWorkspace(st(), ctx);
      const agent = st().members.find(
        (m) => m.id === ctx.params.agentId && m.workspaceId === at.ws.id && m.kind === "agent",
      );
      if (!agent) throw new HttpError(404, "That agent isn't here.");
      return this.stats(at.me, agent, at.ws);
    });

    return r;
  }

  /** A memory record with the blanks filled. */
  add(agent: MemberRec, fields: Partial<MemoryRec> & { content: string }): MemoryRec {
    const m: MemoryRec = {
      agentId: agent.id,
      id: newId(this.state, "mem"),
      kind: "fact",
      source: "agent",
      learnedFrom: null,
      roomId: null,
      scope: "owner",
      requesterId: null,
      addedBy: null,
      createdAt: nowIso(),
      updatedAt: null,
      updatedBy: null,
      expiresAt: null,
      pinned: false,
      recallCount: 0,
      lastRecalledAt: null,
      needsReview: false,
      flaggedBy: null,
      supersededBy: null,
      supersededAt: null,
      ...fields,
    };
    this.store.memories.push(m);
    return m;
  }

  control(below: Router): Router {
    const r = new Layered(below);
    const st = () => this.state;

    r.on("POST", "/_control/memories", ({ body }) => {
      const ws = workspaceOf(st(), body);
      const agent = agentNamed(st(), ws, field(body, "agentId") ?? field(body, "agent"));
      const rec = isRec(body) ? body : {};
      const content = text(body, "content").trim();
      if (!content) throw new HttpError(400, "A memory needs content.");
      const who = (name: string) => (rec[name] == null ? null : person(st(), ws, rec[name]).id);
      const roomKey = text(body, "roomId");
      const room = roomKey
        ? st().conversations.find(
            (c) =>
              c.workspaceId === ws.id && (c.id === roomKey || c.name === roomKey.replace(/^#/, "")),
          )
        : undefined;
      if (roomKey && !room) throw new HttpError(404, `No conversation "${roomKey}".`);
      const episodeId = text(body, "episode");
      const episode = this.store.episodes.find((e) => e.id === episodeId && e.agentId === agent.id);
      if (episodeId && !episode) throw new HttpError(404, `No episode "${episodeId}".`);
      const kind = text(body, "kind") || "fact";
      const scope = text(body, "scope") || "owner";
      if (!KINDS.includes(kind) || !SCOPES.includes(scope)) {
        throw new HttpError(400, "That kind or scope isn't one a memory has.");
      }
      const flag = (name: string) => field(body, name) === true;
      const m = this.add(agent, {
        ...(typeof rec.id === "string" && rec.id ? { id: rec.id } : {}),
        content,
        kind,
        source: text(body, "source") || (episode ? "learned" : "agent"),
        scope,
        roomId: room?.id ?? null,
        learnedFrom: episode ? learnedFrom(episode) : null,
        requesterId: who("requesterId"),
        addedBy: who("addedBy"),
        flaggedBy: who("flaggedBy"),
        updatedBy: who("updatedBy"),
        createdAt: timeField(body, "createdAt", nowIso()) ?? nowIso(),
        updatedAt: timeField(body, "updatedAt", null),
        expiresAt: timeField(body, "expiresAt", null),
        pinned: flag("pinned"),
        needsReview: flag("needsReview"),
        recallCount: Number(field(body, "recallCount")) || 0,
        lastRecalledAt: timeField(body, "lastRecalledAt", null),
        supersededBy: text(body, "supersededBy") || null,
        supersededAt: timeField(body, "supersededAt", null),
      });
      const { agentId: _a, ...shown } = m;
      return shown;
    });

    return r;
  }

  /** Scout's memory as memorySeed.ts describes it, replacing whatever the agent had. */
  seed(
    agent: MemberRec,
    people: Record<SeedPerson, MemberRec>,
    places: Record<SeedPlace, ConversationRec>,
    threadRootId: string | null,
    now: number,
  ): void {
    const hours = (h: number) => new Date(now - h * 3_600_000).toISOString();
    const store = this.store;
    store.memories = store.memories.filter((m) => m.agentId !== agent.id);
    store.episodes = store.episodes.filter((e) => e.agentId !== agent.id);
    store.denials = store.denials.filter((d) => d.agentId !== agent.id);
    const roomOf = (p: SeedPlace | null | undefined) => (p ? places[p].id : null);
    const whereLabel = (p: SeedPlace | null, fallback?: string) =>
      p ? whereOf(places[p]) : (fallback ?? "a conversation");

    for (const e of EPISODES) {
      store.episodes.push({
        agentId: agent.id,
        id: e.id,
        kind: e.kind,
        name: e.name,
        roomId: roomOf(e.place),
        where: whereLabel(e.place, e.where),
        roles: e.roles,
        startedAt: hours(e.startedHoursAgo),
        lastActivityAt: hours(e.startedHoursAgo - e.minutes / 60),
        messages: e.messages,
        summary: e.summary,
        decisions: e.decisionList.length,
        actions: e.actionList.length,
        people: e.people.map((p) => ({ memberId: people[p.who].id, role: p.role })),
        threadRootId: e.thread ? threadRootId : null,
        decisionList: e.decisionList,
        actionList: e.actionList.map((a) => ({
          task: a.task,
          owner: a.owner ? people[a.owner].id : null,
        })),
        openQuestions: e.openQuestions,
      });
    }
    const episode = (id: string | undefined) =>
      store.episodes.find((e) => e.id === id && e.agentId === agent.id);

    for (const s of MEMORIES) {
      const ep = episode(s.episode);
      this.add(agent, {
        id: s.id,
        content: s.content,
        kind: s.kind,
        source: s.source,
        learnedFrom: ep ? learnedFrom(ep) : null,
        roomId: s.place ? places[s.place].id : null,
        scope: s.scope,
        requesterId: s.requester ? people[s.requester].id : null,
        addedBy: s.addedBy ? people[s.addedBy].id : null,
        createdAt: hours(s.createdHoursAgo),
        updatedAt: s.fixed ? hours(s.fixed.hoursAgo) : null,
        updatedBy: s.fixed ? people[s.fixed.by].id : null,
        expiresAt: s.expiresInDays === undefined ? null : hours(-s.expiresInDays * 24),
        pinned: s.pinned === true,
        recallCount: s.recallCount ?? 0,
        lastRecalledAt: s.lastRecalledHoursAgo === undefined ? null : hours(s.lastRecalledHoursAgo),
        needsReview: s.needsReview === true,
        flaggedBy: s.flaggedBy ? people[s.flaggedBy].id : null,
        supersededBy: s.supersededBy?.id ?? null,
        supersededAt: s.supersededBy ? hours(s.supersededBy.hoursAgo) : null,
      });
    }

    for (const d of DENIALS) {
      const ep = episode(d.episode)!;
      store.denials.push({
        agentId: agent.id,
        runId: d.runId,
        at: hours(d.hoursAgo),
        roomId: places[d.place].id,
        where: whereOf(places[d.place]),
        askedBy: people[d.askedBy].id,
        said: d.said,
        episode: { id: ep.id, kind: ep.kind, name: ep.name, roomId: ep.roomId, where: ep.where },
      });
    }
    store.numbers.set(agent.id, {
      recalledPerRun: NUMBERS.recalledPerRun,
      runsThisWeek: NUMBERS.runsThisWeek,
    });
  }
}

function learnedFrom(e: EpisodeRec): MemoryRec["learnedFrom"] {
  return { id: e.id, kind: e.kind, name: e.name, roomId: e.roomId, where: e.where };
}

function needFeature(ws: WorkspaceRec, feature: string): void {
  if (!ws.features.includes(feature)) {
    const what = feature === "memory-scopes" ? "Memory scopes" : "Agent memory";
    throw new HttpError(403, `${what} isn't turned on in this workspace.`);
  }
}
