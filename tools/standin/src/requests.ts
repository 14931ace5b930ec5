// What agents and the server ask of people outside one run: owner asks, cross-posts, capability
// requests, held knowledge and check-backs, each made by a control that also posts its card in
// a conversation; the people's answers over REST; and a room's guideline and answering agent.
//
// Check-backs:
// - GET /api/agents/:agentId/followups: the agent's check-backs, for those who may use or manage
//   it: pending and running ones first (soonest first), then the others due in the last 7 days
//   (newest first); each {id, status, note, dueAt, where, askedBy, reason, roomId,
//   threadRootId, canCancel}, with note, where, roomId and threadRootId null when the viewer
//   can't read its conversation; canCancel for a pending one and whoever asked for it or
//   manages the agent.
// - POST /api/followups/:id/cancel: the same people; 409 once it isn't waiting.
// - POST /_control/followups {room, agent, askedBy, dueAt, note?, reason?, threadRootId?}: a
//   check-back with its line in the room; POST /_control/agents/:agentId/followups {status?,
//   note?, dueAt?, askedBy?, reason?, room?, threadRootId?}: one without a line.
import type { Controls } from "./control.ts";
import { HttpError, Layered, field, text, type Ctx, type Router } from "./http.ts";
import {
  agentNamed,
  canUseAgent,
  firstName,
  isRec,
  managesAgent,
  mayRead,
  nowIso,
  ownerOf,
  person,
  requireSeesAgent,
  roomNamed,
  timeField,
  whereOf,
  workspaceOf,
} from "./named.ts";
import type { Realtime } from "./realtime.ts";
import { conversationFor, inWorkspace, type InWorkspace } from "./rest.ts";
import { addAccessGrant, addGrant, managersAnswer } from "./governanceStore.ts";
import { postSystem, updateSystem } from "./systemMessages.ts";
import {
  addMessage,
  newId,
  type ConversationRec,
  type MemberRec,
  type State,
  type WorkspaceRec,
} from "./state.ts";
import { conversationView } from "./views.ts";

type Rec = Record<string, unknown>;

interface Access {
  folders: { path: string; edit: boolean }[];
  commands: string[];
  web: string[];
}

interface Item extends Rec {
  id: string;
  workspaceId: string;
  status: string;
  messageId: string | null;
}

interface RequestStore {
  asks: Item[];
  crossPosts: Item[];
  capabilities: Item[];
  held: Item[];
  followups: Item[];
}

const stores = new WeakMap<State, RequestStore>();

export function requestStore(state: State): RequestStore {
  let s = stores.get(state);
  if (!s) {
    s = { asks: [], crossPosts: [], capabilities: [], held: [], followups: [] };
    stores.set(state, s);
  }
  return s;
}

const GUIDELINE_MAX = 4000;
const FOLLOWUP_STATUSES = ["pending", "running", "done", "cancelled", "failed"];
const REPLY_MAX = 8000;
const DECLINE_MAX = 500;
const GRANT_MAX = 500;
const ASK_SCOPES = ["request", "conversation", "always"];
const CAPABILITY_KINDS = ["install", "permission", "access", "denials", "connection"];
/** What a decider may do with an open request, by kind. */
const CAPABILITY_ACTIONS: Record<string, string[]> = {
  install: ["installed", "dismiss"],
  permission: ["allow", "dismiss"],
  access: ["grant", "dismiss"],
  denials: ["allow", "ask_mode", "dismiss"],
  connection: ["grant", "dismiss"],
};

const publicView = ({ workspaceId: _w, messageId: _m, ...rest }: Item): Rec => rest;

function strings(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((v): v is string => typeof v === "string") : [];
}

/** Access as given, with folders as {path, edit}. */
function accessOf(value: unknown): Access {
  const v = isRec(value) ? value : {};
  const folders = Array.isArray(v.folders)
    ? v.folders.flatMap((f) =>
        isRec(f) && typeof f.path === "string"
          ? [{ path: f.path, edit: f.edit === true }]
          : typeof f === "string"
            ? [{ path: f, edit: false }]
            : [],
      )
    : [];
  return { folders, commands: strings(v.commands), web: strings(v.web) };
}

/** "edit access to src, npm test and github.com". */
export function accessSummary(access: Access): string {
  const items = [
    ...access.folders.map((f) => `${f.edit ? "edit" : "read"} access to ${f.path}`),
    ...access.commands.map((c) => /^Bash\((.*?)(?::\*)?\)$/.exec(c)?.[1] ?? c),
    ...access.web,
  ];
  if (items.length <= 1) return items[0] ?? "";
  return `${items.slice(0, -1).join(", ")} and ${items.at(-1)}`;
}

export class RequestsStandin {
  constructor(
    private readonly controls: Controls,
    private readonly realtime: Realtime,
  ) {}

  private get state(): State {
    return this.controls.state;
  }

  private get store(): RequestStore {
    return requestStore(this.state);
  }

  private member(id: unknown): MemberRec | undefined {
    return typeof id === "string" ? this.state.members.find((m) => m.id === id) : undefined;
  }

  private find(list: Item[], at: InWorkspace, id: string | undefined, what: string): Item {
    const item = list.find((x) => x.id === id && x.workspaceId === at.ws.id);
    if (!item) throw new HttpError(404, `That ${what} isn't here.`);
    return item;
  }

  // ---- Owner asks ----

  /** Its target decides; for an owner's ask, so do the agent's managers when it lets them. */
  private decides(ask: Item, viewer: MemberRec): boolean {
    if (ask.targetId === viewer.id) return true;
    const agent = this.member(ask.agentId);
    return (
      ask.kind === "owner" &&
      !!agent &&
      ask.requesterId !== viewer.id &&
      managersAnswer(this.state, agent.id) &&
      managesAgent(agent, viewer)
    );
  }

  private askView(ask: Item, viewer: MemberRec): Rec {
    return {
      ...publicView(ask),
      canDecide: ask.status === "open" && this.decides(ask, viewer),
    };
  }

  private askEvent(ask: Item): Rec {
    return {
      event: "owner_ask",
      id: ask.id,
      kind: ask.kind,
      agentId: ask.agentId,
      requesterId: ask.requesterId,
      targetId: ask.targetId,
      status: ask.status,
      summary: ask.summary,
      outcome: ask.outcome,
    };
  }

  private askChanged(ask: Item): void {
    const ids = [ask.targetId, ask.requesterId, ownerOf(this.member(ask.agentId))].filter(
      (id): id is string => typeof id === "string",
    );
    this.realtime.sendTo(ask.workspaceId, [...new Set(ids)], { type: "permissions.changed" });
    updateSystem(this.state, this.realtime, ask.messageId, this.askEvent(ask));
  }

  private settle(ask: Item, me: MemberRec, status: string, fields: Rec): void {
    Object.assign(ask, { status, decidedBy: me.id, decidedAt: nowIso(), ...fields });
  }

  // ---- REST ----

  api(below: Router): Router {
    const r = new Layered(below);
    const st = () => this.state;

    r.on("GET", "/api/owner-asks", (ctx) => {
      const at = inWorkspace(st(), ctx);
      const mine = this.store.asks.filter(
        (a) =>
          a.workspaceId === at.ws.id &&
          (a.targetId === at.me.id ||
            a.requesterId === at.me.id ||
            ownerOf(this.member(a.agentId)) === at.me.id ||
            this.decides(a, at.me)),
      );
      return { asks: [...mine].reverse().map((a) => this.askView(a, at.me)) };
    });

    r.on("POST", "/api/owner-asks/:id/decide", (ctx) => {
      const at = inWorkspace(st(), ctx);
      const ask = this.find(this.store.asks, at, ctx.params.id, "request");
      if (!this.decides(ask, at.me)) {
        throw new HttpError(403, `Only ${firstName(this.member(ask.targetId))} can answer this.`);
      }
      if (ask.status !== "open") throw new HttpError(409, "That was already answered.");
      const action = text(ctx.body, "action");
      const words = text(ctx.body, "text").trim();
      const me = firstName(at.me);
      if (action === "allow") {
        const scope = text(ctx.body, "scope");
        if (!ASK_SCOPES.includes(scope)) {
          throw new HttpError(400, `scope must be one of ${ASK_SCOPES.join(", ")}.`);
        }
        const asked = accessOf(ask.access);
        const granted = accessOf(field(ctx.body, "access"));
        for (const f of granted.folders) {
          const was = asked.folders.find((x) => x.path === f.path);
          if (!was) throw new HttpError(400, `${f.path} wasn't asked for.`);
          if (f.edit && !was.edit) throw new HttpError(400, `Editing ${f.path} wasn't asked for.`);
        }
        for (const c of granted.commands) {
          if (!asked.commands.includes(c)) throw new HttpError(400, `${c} wasn't asked for.`);
        }
        for (const w of granted.web) {
          if (!asked.web.includes(w)) throw new HttpError(400, `${w} wasn't asked for.`);
        }
        if (!granted.folders.length && !granted.commands.length && !granted.web.length) {
          throw new HttpError(400, "Pick something to allow.");
        }
        this.settle(ask, at.me, "allowed", {
          granted,
          scope,
          outcome: `${me} allowed ${accessSummary(granted)}`,
        });
        // What an owner allows is kept on the agent, where its owner can take it back.
        if (ask.kind === "owner" && typeof ask.agentId === "string") {
          addAccessGrant(st(), {
            agentId: ask.agentId,
            requesterId: String(ask.requesterId),
            access: { ...granted },
            scope,
            expiresAt:
              scope === "conversation" ? new Date(Date.now() + 24 * 3_600_000).toISOString() : null,
          });
        }
      } else if (action === "reply") {
        if (!words) throw new HttpError(400, "Write an answer first.");
        if (words.length > REPLY_MAX)
          throw new HttpError(400, "An answer is at most 8,000 characters.");
        this.settle(ask, at.me, "answered", { answer: words, outcome: `${me} answered` });
      } else if (action === "decline") {
        if (words.length > DECLINE_MAX)
          throw new HttpError(400, "A reason is at most 500 characters.");
        this.settle(ask, at.me, "declined", {
          reason: words || null,
          outcome: words ? `${me} declined: ${words}` : `${me} declined`,
        });
      } else {
        throw new HttpError(400, "action must be allow, reply or decline.");
      }
      this.askChanged(ask);
      return this.askView(ask, at.me);
    });

    r.on("POST", "/api/owner-asks/:id/confirm", (ctx) => {
      const at = inWorkspace(st(), ctx);
      const ask = this.find(this.store.asks, at, ctx.params.id, "request");
      if (ask.requesterId !== at.me.id)
        throw new HttpError(403, "Only the person it asks for can send it.");
      if (ask.status !== "pending_confirm")
        throw new HttpError(409, "That was already sent or cancelled.");
      const send = field(ctx.body, "send");
      if (typeof send !== "boolean") throw new HttpError(400, "send must be true or false.");
      if (send) ask.status = "open";
      else Object.assign(ask, { status: "cancelled", outcome: "Cancelled", decidedAt: nowIso() });
      this.askChanged(ask);
      return this.askView(ask, at.me);
    });

    r.on("POST", "/api/owner-asks/:id/cancel", (ctx) => {
      const at = inWorkspace(st(), ctx);
      const ask = this.find(this.store.asks, at, ctx.params.id, "request");
      if (ask.requesterId !== at.me.id)
        throw new HttpError(403, "Only the person who asked can cancel it.");
      if (!["open", "pending_confirm"].includes(ask.status)) {
        throw new HttpError(409, "That was already answered.");
      }
      this.settle(ask, at.me, "cancelled", { outcome: "Cancelled" });
      this.askChanged(ask);
      return this.askView(ask, at.me);
    });

    // ---- Cross-posts ----

    r.on("POST", "/api/cross-posts/:id/confirm", (ctx) => {
      const at = inWorkspace(st(), ctx);
      const item = this.find(this.store.crossPosts, at, ctx.params.id, "post");
      if (item.requesterId !== at.me.id) {
        throw new HttpError(403, `Only ${firstName(this.member(item.requesterId))} can post it.`);
      }
      if (item.status !== "pending_confirm") throw new HttpError(409, "That was already answered.");
      const post = field(ctx.body, "post");
      if (typeof post !== "boolean") throw new HttpError(400, "post must be true or false.");
      if (post) {
        const target = st().conversations.find((c) => c.id === item.targetRoomId);
        const agent = this.member(item.agentId);
        if (!target || !agent) {
          Object.assign(item, { status: "failed", reason: "the conversation is gone" });
        } else {
          if (!target.memberIds.includes(agent.id)) target.memberIds.push(agent.id);
          const source = st().conversations.find((c) => c.id === item.sourceRoomId);
          const message = addMessage(st(), target, agent, String(item.preview || item.what || ""));
          message.postedFor = { requesterId: at.me.id, fromLabel: whereOf(source) };
          this.realtime.tell(target, { type: "message.created", message });
          Object.assign(item, {
            status: "posted",
            postedMessageId: message.id,
            postedParentId: null,
          });
        }
      } else {
        item.status = "cancelled";
      }
      updateSystem(st(), this.realtime, item.messageId, { crossPost: publicView(item) });
      return publicView(item);
    });

    // ---- Capability requests ----

    const capabilityView = (item: Item, me: MemberRec) => ({
      ...publicView(item),
      canDecide: this.decidesCapability(item, me),
    });
    const capability = (ctx: Ctx) => {
      const at = inWorkspace(st(), ctx);
      const item = this.find(this.store.capabilities, at, ctx.params.id, "request");
      const kinds = (ctx.query.get("kinds") ?? "").split(",");
      // Clients that don't know connection requests never see one.
      if (item.kind === "connection" && !kinds.includes("connection")) {
        throw new HttpError(404, "That request isn't here.");
      }
      return { at, item };
    };

    r.on("GET", "/api/capability-requests/:id", (ctx) => {
      const { at, item } = capability(ctx);
      return capabilityView(item, at.me);
    });

    r.on("POST", "/api/capability-requests/:id/decide", (ctx) => {
      const { at, item } = capability(ctx);
      if (!this.decidesCapability(item, at.me)) {
        throw new HttpError(
          403,
          item.kind === "connection"
            ? "Only workspace owners can grant a connection."
            : "Only the agent's owner can decide this.",
        );
      }
      const action = text(ctx.body, "action");
      const agentName = this.member(item.agentId)?.displayName ?? "The agent";
      if (action === "retry") {
        if (!["allowed", "granted"].includes(item.status)) {
          throw new HttpError(409, "Only an allowed request can be tried again.");
        }
        item.retriedAt = nowIso();
      } else {
        if (item.status !== "open") throw new HttpError(409, "That was already decided.");
        if (!CAPABILITY_ACTIONS[String(item.kind)]?.includes(action)) {
          throw new HttpError(
            400,
            `A ${String(item.kind)} request can't be answered with "${action}".`,
          );
        }
        let status = "allowed";
        let decision = "";
        switch (action) {
          case "dismiss":
            status = "dismissed";
            decision = "Dismissed";
            break;
          case "installed":
            decision = "Marked as installed";
            break;
          case "ask_mode":
            decision = `Switched ${agentName} to “Ask me”`;
            break;
          case "allow": {
            const rules = strings(field(ctx.body, "rules"));
            const what =
              item.kind === "denials"
                ? rules.join(", ") ||
                  (Array.isArray(item.denials)
                    ? item.denials
                        .map((d) => (isRec(d) && typeof d.rule === "string" ? d.rule : ""))
                        .filter(Boolean)
                        .join(", ")
                    : "")
                : String(
                    item.rule ||
                      (item.group
                        ? `the ${String(item.group)} command group`
                        : `the ${String(item.tool)} tool`),
                  );
            if (!what) throw new HttpError(400, "Say which rules to allow.");
            decision = `Allowed always: ${what}`;
            item.allowed = what;
            break;
          }
          case "grant": {
            status = "granted";
            if (item.kind === "access") {
              const words = text(ctx.body, "text").trim();
              if (!words || words.length > GRANT_MAX) {
                throw new HttpError(400, "Write the permission, at most 500 characters.");
              }
              const until = timeField(ctx.body, "expiresAt", null);
              Object.assign(item, { grant: { text: words, expiresAt: until } });
              addGrant(st(), {
                agentId: String(item.agentId),
                text: words,
                expiresAt: until,
                createdBy: at.me.id,
              });
              decision = `Granted: ${words}`;
            } else {
              const rooms = strings(field(ctx.body, "rooms"));
              for (const id of rooms) conversationFor(st(), at, id);
              const conn = isRec(item.connection) ? String(item.connection.name) : "the connection";
              const names = rooms.map((id) => whereOf(st().conversations.find((c) => c.id === id)));
              Object.assign(item, { grant: { rooms } });
              decision = names.length
                ? `Granted ${conn} in ${names.join(", ")}`
                : `Granted ${conn}`;
            }
            break;
          }
        }
        Object.assign(item, { status, decision, decidedBy: at.me.id, decidedAt: nowIso() });
      }
      updateSystem(st(), this.realtime, item.messageId, { status: item.status });
      return capabilityView(item, at.me);
    });

    // ---- Held knowledge ----

    r.on("GET", "/api/knowledge/held", async (ctx) => {
      const at = inWorkspace(st(), ctx);
      const theirs = (await below.match("GET", ctx.path)!.handler(ctx)) as Rec[];
      const mine = this.store.held
        .filter(
          (h) => h.workspaceId === at.ws.id && h.requesterId === at.me.id && h.status === "held",
        )
        .map(publicView);
      return [...theirs, ...mine];
    });

    for (const decision of ["share", "discard"] as const) {
      r.on("POST", `/api/knowledge/held/:id/${decision}`, (ctx) => {
        const at = inWorkspace(st(), ctx);
        const item = this.find(this.store.held, at, ctx.params.id, "proposal");
        if (item.requesterId !== at.me.id) {
          throw new HttpError(403, "Only the person it works for can share or discard it.");
        }
        if (item.status !== "held")
          throw new HttpError(409, "That was already shared or discarded.");
        item.status = decision === "share" ? "shared" : "discarded";
        Object.assign(item, { decidedAt: nowIso() });
        this.realtime.sendTo(item.workspaceId, [at.me.id], { type: "knowledge.held" });
        updateSystem(st(), this.realtime, item.messageId, { status: item.status });
        return {};
      });
    }

    // ---- Check-backs ----

    r.on("POST", "/api/followups/:id/cancel", (ctx) => {
      const at = inWorkspace(st(), ctx);
      const item = this.find(this.store.followups, at, ctx.params.id, "check-back");
      if (item.askedBy !== at.me.id && !managesAgent(this.member(item.agentId), at.me)) {
        throw new HttpError(
          403,
          "Only the person who asked for it or the agent's managers can cancel it.",
        );
      }
      if (item.status !== "pending")
        throw new HttpError(409, "That check-back isn't waiting any more.");
      Object.assign(item, { status: "cancelled", cancelledBy: at.me.id });
      updateSystem(st(), this.realtime, item.messageId, { followup: publicView(item) });
      return {};
    });

    r.on("GET", "/api/agents/:agentId/followups", (ctx) => {
      const at = inWorkspace(st(), ctx);
      const agent = this.member(ctx.params.agentId);
      if (!agent || agent.kind !== "agent" || agent.workspaceId !== at.ws.id || agent.removedAt) {
        throw new HttpError(404, "That agent isn't here.");
      }
      requireSeesAgent(agent, at.me);
      const weekAgo = new Date(Date.now() - 7 * 86_400_000).toISOString();
      const open = (f: Item) => f.status === "pending" || f.status === "running";
      const mine = this.store.followups.filter((f) => f.agentId === agent.id);
      const due = (f: Item) => String(f.dueAt ?? "");
      return [
        ...mine.filter(open).sort((a, b) => due(a).localeCompare(due(b))),
        ...mine
          .filter((f) => !open(f) && due(f) >= weekAgo)
          .sort((a, b) => due(b).localeCompare(due(a))),
      ].map((f) => this.followupView(f, agent, at.me));
    });

    // ---- Guideline and answering agent ----

    r.on("PUT", "/api/rooms/:roomId/guideline", (ctx) => {
      const at = inWorkspace(st(), ctx);
      const c = conversationFor(st(), at, ctx.params.roomId!);
      if (!c.memberIds.includes(at.me.id))
        throw new HttpError(403, "Only its members can change the guideline.");
      const given = field(ctx.body, "text");
      if (typeof given !== "string")
        throw new HttpError(400, 'text must be a string ("" clears it).');
      if ([...given].length > GUIDELINE_MAX) {
        throw new HttpError(400, "A guideline is at most 4,000 characters.");
      }
      const cleared = !given.trim();
      c.guideline = cleared ? null : { text: given, updatedBy: at.me.id, updatedAt: nowIso() };
      postSystem(st(), this.realtime, c, {
        event: "guideline_updated",
        actorId: at.me.id,
        cleared,
      });
      this.conversationChanged(c);
      return conversationView(st(), c, at.me);
    });

    r.on("PUT", "/api/rooms/:roomId/responder", (ctx) => {
      const at = inWorkspace(st(), ctx);
      const c = conversationFor(st(), at, ctx.params.roomId!);
      if (c.kind !== "room") throw new HttpError(400, "Only a room has a default agent.");
      if (!c.memberIds.includes(at.me.id))
        throw new HttpError(403, "Only its members can choose that.");
      const agentId = field(ctx.body, "agentId");
      if (agentId !== null) {
        const agent = this.member(agentId);
        if (
          !agent ||
          agent.kind !== "agent" ||
          agent.workspaceId !== at.ws.id ||
          agent.removedAt ||
          agent.hidden
        ) {
          throw new HttpError(400, "Pick an agent of this workspace.");
        }
        if (c.private && !c.memberIds.includes(agent.id)) {
          throw new HttpError(400, `Add ${agent.displayName} to this room first.`);
        }
        if (!canUseAgent(agent, at.me))
          throw new HttpError(403, `${agent.displayName} isn't shared with you.`);
      }
      c.answerAgentId = (agentId as string | null) ?? null;
      postSystem(st(), this.realtime, c, {
        event: "responder_changed",
        actorId: at.me.id,
        agentId: c.answerAgentId,
      });
      this.conversationChanged(c);
      return conversationView(st(), c, at.me);
    });

    return r;
  }

  /** A check-back as one viewer sees it: where it is only when they can read it. */
  private followupView(f: Item, agent: MemberRec, me: MemberRec): Rec {
    const room = this.state.conversations.find((c) => c.id === f.roomId);
    const readable = !!room && mayRead(room, me.id);
    return {
      id: f.id,
      status: f.status,
      note: readable ? (f.note ?? null) : null,
      dueAt: f.dueAt,
      where: readable ? whereOf(room) : null,
      askedBy: f.askedBy ?? null,
      reason: f.reason ?? null,
      roomId: readable ? room.id : null,
      threadRootId: readable ? (f.threadRootId ?? null) : null,
      canCancel: f.status === "pending" && (f.askedBy === me.id || managesAgent(agent, me)),
    };
  }

  private decidesCapability(item: Item, me: MemberRec): boolean {
    if (item.kind === "connection") return me.role === "owner";
    return managesAgent(this.member(item.agentId), me);
  }

  private conversationChanged(c: ConversationRec): void {
    for (const id of new Set([...c.memberIds, ...c.observerIds])) {
      const viewer = this.member(id);
      if (!viewer || viewer.kind !== "human") continue;
      this.realtime.sendTo(c.workspaceId, [id], {
        type: "conversation.updated",
        conversation: conversationView(this.state, c, viewer),
      });
    }
  }

  // ---- Controls ----

  control(below: Router): Router {
    const r = new Layered(below);
    const st = () => this.state;

    /** The workspace, the room (when named) and a name resolver of a control body. */
    const parts = (body: unknown) => {
      const ws = workspaceOf(st(), body);
      const where = field(body, "room");
      return { ws, room: where === undefined ? null : roomNamed(st(), ws, where) };
    };
    const fieldsOf = (body: unknown, drop: string[]) => {
      const out = isRec(body) ? { ...body } : {};
      for (const k of ["workspaceId", "room", ...drop]) delete out[k];
      return out;
    };
    const who = (ws: WorkspaceRec, v: unknown, fallback: string) =>
      person(st(), ws, v ?? fallback).id;

    // {room?, kind: "owner" | …, agent, requester, target, status?, question?, why?, access?, triggerExcerpt?, summary?}
    r.on("POST", "/_control/owner-asks", ({ body }) => {
      const { ws, room } = parts(body);
      const agent = agentNamed(st(), ws, field(body, "agent") ?? field(body, "agentId") ?? "scout");
      const access = field(body, "access") === undefined ? null : accessOf(field(body, "access"));
      const question = text(body, "question") || null;
      const ask: Item = {
        kind: "owner",
        status: "open",
        createdAt: nowIso(),
        triggerExcerpt: null,
        question,
        why: null,
        granted: null,
        decidedBy: null,
        decidedAt: null,
        reason: null,
        outcome: null,
        ...fieldsOf(body, ["agent", "requester", "target", "agentId", "requesterId", "targetId"]),
        id: newId(st(), "ask"),
        workspaceId: ws.id,
        agentId: agent.id,
        requesterId: who(ws, field(body, "requester") ?? field(body, "requesterId"), "tomas"),
        targetId: who(
          ws,
          field(body, "target") ?? field(body, "targetId"),
          ownerOf(agent) ?? "mira",
        ),
        access,
        summary:
          text(body, "summary") ||
          (access ? accessSummary(access) : (question ?? "").slice(0, 160)),
        messageId: null,
      };
      this.store.asks.push(ask);
      let message = null;
      if (room) {
        message = postSystem(st(), this.realtime, room, this.askEvent(ask), {
          body: `${agent.displayName} asks ${firstName(this.member(ask.targetId))}: ${String(ask.summary)}`,
          authorId: agent.id,
        });
        ask.messageId = message.id;
      }
      this.askChanged(ask);
      return { ask: this.askView(ask, this.member(ask.targetId)!), message };
    });

    // {room, agent, requester, target (room), kind, what, preview, audience, bringIn, reason, status?}
    r.on("POST", "/_control/cross-posts", ({ body }) => {
      const { ws, room } = parts(body);
      if (!room) throw new HttpError(400, "Say which room the card goes in.");
      const agent = agentNamed(st(), ws, field(body, "agent") ?? "scout");
      const target =
        field(body, "target") === undefined ? null : roomNamed(st(), ws, field(body, "target"));
      const item: Item = {
        status: "pending_confirm",
        kind: "message",
        what: "a summary",
        preview: "",
        audience: target ? `Everyone in ${whereOf(target)} will see it.` : "",
        bringIn: target ? !target.memberIds.includes(agent.id) : false,
        reason: null,
        postedMessageId: null,
        postedParentId: null,
        ...fieldsOf(body, ["agent", "requester", "target"]),
        id: newId(st(), "xpost"),
        workspaceId: ws.id,
        agentId: agent.id,
        requesterId: who(ws, field(body, "requester"), "mira"),
        targetRoomId: target?.id ?? null,
        targetLabel: text(body, "targetLabel") || whereOf(target ?? undefined),
        sourceRoomId: room.id,
        messageId: null,
      };
      this.store.crossPosts.push(item);
      const message = postSystem(
        st(),
        this.realtime,
        room,
        { event: "cross_post", crossPost: publicView(item) },
        {
          body: `${agent.displayName} asks to post ${String(item.what)} in ${String(item.targetLabel)}.`,
          authorId: agent.id,
        },
      );
      item.messageId = message.id;
      return { item: publicView(item), message };
    });

    // {room, agent, kind, what, why, installCommand, rule, group, tool, denials, connection, status?}
    r.on("POST", "/_control/capability-requests", ({ body }) => {
      const { ws, room } = parts(body);
      if (!room) throw new HttpError(400, "Say which room the card goes in.");
      const agent = agentNamed(st(), ws, field(body, "agent") ?? "scout");
      const kind = text(body, "kind") || "install";
      if (!CAPABILITY_KINDS.includes(kind)) {
        throw new HttpError(400, `kind must be one of ${CAPABILITY_KINDS.join(", ")}.`);
      }
      const item: Item = {
        status: "open",
        what: null,
        why: null,
        installCommand: null,
        rule: null,
        group: null,
        tool: null,
        denials: [],
        connection: null,
        decision: null,
        decidedBy: null,
        decidedAt: null,
        createdAt: nowIso(),
        ...fieldsOf(body, ["agent"]),
        kind,
        id: newId(st(), "capreq"),
        workspaceId: ws.id,
        agentId: agent.id,
        roomId: room.kind === "room" ? room.id : null,
        messageId: null,
      };
      this.store.capabilities.push(item);
      const message = postSystem(
        st(),
        this.realtime,
        room,
        { event: "capability_request", requestId: item.id, status: item.status, agentId: agent.id },
        { body: `${agent.displayName} asks: ${String(item.what ?? kind)}`, authorId: agent.id },
      );
      item.messageId = message.id;
      return { item: publicView(item), message };
    });

    // {room, agent, requester, kind: "note" | …, title, pageId?, from, audience, text, body?}
    r.on("POST", "/_control/held", ({ body }) => {
      const { ws, room } = parts(body);
      const agent = agentNamed(st(), ws, field(body, "agent") ?? "scout");
      const item: Item = {
        kind: "note",
        title: "Team notes",
        pageId: null,
        from: "a direct message",
        audience: "everyone in the workspace",
        text: "",
        ...fieldsOf(body, ["agent", "requester"]),
        id: newId(st(), "held"),
        workspaceId: ws.id,
        agentId: agent.id,
        requesterId: who(ws, field(body, "requester"), "mira"),
        status: "held",
        messageId: null,
      };
      this.store.held.push(item);
      let message = null;
      if (room) {
        message = postSystem(
          st(),
          this.realtime,
          room,
          {
            event: "knowledge_held",
            id: item.id,
            agentId: item.agentId,
            requesterId: item.requesterId,
            kind: item.kind,
            title: item.title,
            status: item.status,
          },
          {
            body: `${agent.displayName} wants to change “${String(item.title)}”.`,
            authorId: agent.id,
          },
        );
        item.messageId = message.id;
      }
      this.realtime.sendTo(ws.id, [String(item.requesterId)], { type: "knowledge.held" });
      return { item: publicView(item), message };
    });

    // {room, agent, askedBy, dueAt, note?, reason?, status?}
    r.on("POST", "/_control/followups", ({ body }) => {
      const { ws, room } = parts(body);
      if (!room) throw new HttpError(400, "Say which room the line goes in.");
      const agent = agentNamed(st(), ws, field(body, "agent") ?? "scout");
      const item: Item = {
        status: "pending",
        note: null,
        reason: null,
        cancelledBy: null,
        ...fieldsOf(body, ["agent", "askedBy"]),
        id: newId(st(), "followup"),
        workspaceId: ws.id,
        agentId: agent.id,
        askedBy: who(ws, field(body, "askedBy"), "mira"),
        dueAt: timeField(body, "dueAt", new Date(Date.now() + 3_600_000).toISOString()),
        roomId: room.id,
        threadRootId: text(body, "threadRootId") || null,
        messageId: null,
      };
      this.store.followups.push(item);
      const message = postSystem(
        st(),
        this.realtime,
        room,
        { event: "followup", followup: publicView(item) },
        {
          body: `${agent.displayName} will check back.`,
          authorId: agent.id,
        },
      );
      item.messageId = message.id;
      return { item: publicView(item), message };
    });

    // {status?, note?, dueAt?, askedBy?, reason?, room?, threadRootId?}: a check-back of the
    // agent, stored without posting its line (for its Activity section); answers the item.
    r.on("POST", "/_control/agents/:agentId/followups", ({ params, body }) => {
      const { ws, room } = parts(body);
      const agent = agentNamed(st(), ws, params.agentId);
      const status = text(body, "status") || "pending";
      if (!FOLLOWUP_STATUSES.includes(status)) {
        throw new HttpError(400, `status must be one of ${FOLLOWUP_STATUSES.join(", ")}.`);
      }
      const item: Item = {
        id: newId(st(), "followup"),
        workspaceId: ws.id,
        agentId: agent.id,
        status,
        note: text(body, "note") || null,
        reason: text(body, "reason") || null,
        cancelledBy: null,
        askedBy: who(ws, field(body, "askedBy"), "mira"),
        dueAt: timeField(body, "dueAt", new Date(Date.now() + 3_600_000).toISOString()),
        roomId: room?.id ?? null,
        threadRootId: text(body, "threadRootId") || null,
        messageId: null,
      };
      this.store.followups.push(item);
      return publicView(item);
    });

    // Stored requests of every kind, for checks.
    r.on("GET", "/_control/requests", () => ({
      asks: this.store.asks.map(publicView),
      crossPosts: this.store.crossPosts.map(publicView),
      capabilityRequests: this.store.capabilities.map(publicView),
      held: this.store.held.map(publicView),
      followups: this.store.followups.map(publicView),
    }));

    return r;
  }
}
