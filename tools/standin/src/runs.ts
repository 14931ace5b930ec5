// Agent runs, stepped by tests: a mention makes a queued run and nothing moves it on its own.
// The controls set its status, append activity, open permission requests, interrupt it or
// post its reply; people approve, decline, cancel, retry, reassign, recover, let it through a
// budget and decide permissions over REST. Every change sends "run.updated" and the events of
// the waiting lists it changed (approvals, permissions, interrupted), to whoever's list changed.
// A private answer's run ({ephemeral: true}) is sent to the person who asked and listed to
// them only. Controls beyond the stepping: POST /_control/runs/approvals {room?, agent?, from?,
// texts?} (requests waiting for the agent owner's approval in one conversation) and
// POST /_control/runs/:id/finish {text? | error?} (ends a run with its `outcome` text).
import type { Controls } from "./control.ts";
import { HttpError, Layered, field, text, type Ctx, type Router } from "./http.ts";
import { followOnReply } from "./inbox.ts";
import { mentions } from "./mentions.ts";
import {
  agentInfo,
  agentNamed,
  canUseAgent,
  firstName,
  isRec,
  managesAgent,
  nowIso,
  ownerOf,
  peopleIds,
  person,
  roomNamed,
  timeField,
  whereOf,
  workspaceOf,
} from "./named.ts";
import { answeringAgents } from "./onboarding.ts";
import type { Realtime } from "./realtime.ts";
import { inWorkspace } from "./rest.ts";
import { postSystem } from "./systemMessages.ts";
import {
  addMessage,
  gatewayView,
  type ConversationRec,
  newId,
  type GatewayRec,
  type MemberRec,
  type MessageRec,
  type State,
  type WorkspaceRec,
} from "./state.ts";
import { conversationView, isStandIn, memberView } from "./views.ts";

type Rec = Record<string, unknown>;

export const RUN_STATUSES = [
  "queued",
  "approval",
  "running",
  "succeeded",
  "failed",
  "cancelled",
  "declined",
  "interrupted",
];
const ACTIVITY_KINDS = ["status", "tool", "text", "attention"];
const DECISIONS = ["allow", "allow_run", "allow_always", "deny"];
const ENDED = ["succeeded", "failed", "cancelled", "declined", "interrupted"];

export interface RunRec extends Rec {
  id: string;
  workspaceId: string;
  agentMemberId: string;
  requestedBy: string | null;
  roomId: string;
  triggerMessageId: string | null;
  threadRootId: string | null;
  status: string;
  waitReason: string | null;
  activity: Rec[];
  /** Backup approvers besides the agent's owner. */
  approverIds: string[];
}

export interface PermissionRec extends Rec {
  id: string;
  workspaceId: string;
  runId: string;
  agentMemberId: string;
  roomId: string;
  deciderIds: string[];
  status: string;
}

/** What the interrupt control said about an interrupted run. */
interface Facts {
  task: Rec | null;
  lastActivity: string | null;
  worktree: Rec | null;
  uncertainActions: number;
  restartWarnings: string[];
  resumeBlockedBy: string | null;
  sessionKept: boolean;
}

interface RunStore {
  runs: RunRec[];
  permissions: PermissionRec[];
  facts: Map<string, Facts>;
}

const stores = new WeakMap<State, RunStore>();

export function runStore(state: State): RunStore {
  let s = stores.get(state);
  if (!s) {
    s = { runs: [], permissions: [], facts: new Map() };
    stores.set(state, s);
  }
  return s;
}

type ListName = "approvals" | "permissions" | "interrupted";
const LIST_EVENTS: Record<ListName, string> = {
  approvals: "approvals.changed",
  permissions: "permissions.changed",
  interrupted: "interrupted.changed",
};

/** A message as its author posts it: in `parent`'s thread (its counts kept) when given. */
export function postMessage(
  state: State,
  room: ConversationRec,
  author: MemberRec,
  body: string,
  parent: MessageRec | null,
): MessageRec {
  const message = addMessage(state, room, author, body, nowIso(), parent?.id ?? null);
  if (parent) {
    parent.replyCount += 1;
    parent.lastReplyAt = message.createdAt;
    parent.replyAuthorIds = [
      author.id,
      ...parent.replyAuthorIds.filter((id) => id !== author.id),
    ].slice(0, 3);
    followOnReply(state, parent, message);
  }
  return message;
}

export class RunsStandin {
  constructor(
    private readonly controls: Controls,
    private readonly realtime: Realtime,
  ) {}

  private get state(): State {
    return this.controls.state;
  }

  private get store(): RunStore {
    return runStore(this.state);
  }

  private member(id: string | null | undefined): MemberRec | undefined {
    return id ? this.state.members.find((m) => m.id === id) : undefined;
  }

  // ---- Views ----

  permissionView(p: PermissionRec): Rec {
    const { workspaceId: _w, ...rest } = p;
    return rest;
  }

  runView(run: RunRec): Rec {
    const { workspaceId: _w, approverIds: _a, ...rest } = run;
    return {
      ...rest,
      permissions: this.store.permissions
        .filter((p) => p.runId === run.id && p.status === "pending")
        .map((p) => this.permissionView(p)),
    };
  }

  private triggerText(run: RunRec): string {
    return this.state.messages.find((m) => m.id === run.triggerMessageId)?.body ?? "";
  }

  private where(run: RunRec): string {
    return whereOf(this.state.conversations.find((c) => c.id === run.roomId));
  }

  interruptedItem(run: RunRec): Rec {
    const facts = this.store.facts.get(run.id);
    const last = [...run.activity].reverse().find((e) => typeof e.text === "string");
    return {
      run: this.runView(run),
      where: this.where(run),
      task: facts?.task ?? null,
      text: this.triggerText(run),
      lastActivity: facts?.lastActivity ?? (last ? String(last.text) : ""),
      worktree: facts?.worktree ?? null,
      uncertainActions: facts?.uncertainActions ?? 0,
      restartWarnings: facts?.restartWarnings ?? [],
      resumeBlockedBy: facts?.resumeBlockedBy ?? null,
      sessionKept: facts?.sessionKept ?? false,
    };
  }

  // ---- Each viewer's lists ----

  /** The agent's owner and the run's backup approvers decide an approval. */
  private approves(run: RunRec, viewer: MemberRec): boolean {
    return (
      ownerOf(this.member(run.agentMemberId)) === viewer.id || run.approverIds.includes(viewer.id)
    );
  }

  listFor(name: ListName, viewer: MemberRec): Rec[] {
    const s = this.store;
    const mine = s.runs.filter((r) => r.workspaceId === viewer.workspaceId);
    switch (name) {
      case "approvals":
        return mine
          .filter((r) => r.status === "approval" && this.approves(r, viewer))
          .map((r) => ({ run: this.runView(r), text: this.triggerText(r), where: this.where(r) }));
      case "permissions":
        return s.permissions
          .filter(
            (p) =>
              p.workspaceId === viewer.workspaceId &&
              p.status === "pending" &&
              p.deciderIds.includes(viewer.id),
          )
          .map((p) => this.permissionView(p));
      case "interrupted":
        return mine
          .filter(
            (r) =>
              r.status === "interrupted" &&
              !r.recovery &&
              (ownerOf(this.member(r.agentMemberId)) === viewer.id || r.requestedBy === viewer.id),
          )
          .map((r) => this.interruptedItem(r));
    }
  }

  /** Runs a change, then tells each person whose list it changed. */
  private changing<T>(ws: string, change: () => T): T {
    const people = this.state.members.filter((m) => m.workspaceId === ws && m.kind === "human");
    const names = Object.keys(LIST_EVENTS) as ListName[];
    const snapshot = () =>
      new Map(
        people.map((m) => [m.id, names.map((n) => JSON.stringify(this.listFor(n, m)))] as const),
      );
    const before = snapshot();
    const result = change();
    const after = snapshot();
    names.forEach((name, i) => {
      const ids = people
        .filter((m) => before.get(m.id)![i] !== after.get(m.id)![i])
        .map((m) => m.id);
      if (ids.length) this.realtime.sendTo(ws, ids, { type: LIST_EVENTS[name] });
    });
    return result;
  }

  sendRun(run: RunRec): void {
    const event = { type: "run.updated", run: this.runView(run) };
    // A private answer (draft, summary, translation) is only for the person who asked.
    if (run.ephemeral === true) {
      this.realtime.sendTo(run.workspaceId, run.requestedBy ? [run.requestedBy] : [], event);
      return;
    }
    const room = this.state.conversations.find((c) => c.id === run.roomId);
    if (room) this.realtime.tell(room, event);
    else this.realtime.broadcast(run.workspaceId, event);
  }

  // ---- Making runs ----

  /** Runs ahead of a new one in the agent's queue. */
  private ahead(agentId: string, except?: string): number {
    return this.store.runs.filter(
      (r) =>
        r.agentMemberId === agentId &&
        r.id !== except &&
        (r.status === "running" || (r.status === "queued" && !r.waitReason)),
    ).length;
  }

  createRun(
    agent: MemberRec,
    trigger: MessageRec,
    requestedBy: string | null,
    fields: Rec = {},
  ): RunRec {
    const info = agentInfo(agent);
    const run: RunRec = {
      id: newId(this.state, "run"),
      workspaceId: agent.workspaceId,
      agentMemberId: agent.id,
      requestedBy,
      roomId: trigger.roomId,
      triggerMessageId: trigger.id,
      threadRootId: trigger.parentId ?? trigger.id,
      status: "queued",
      waitReason: null,
      position: this.ahead(agent.id),
      activity: [],
      error: null,
      createdAt: nowIso(),
      startedAt: null,
      finishedAt: null,
      runtime: typeof info.runtime === "string" ? info.runtime : "claude-code",
      session: null,
      authorization: null,
      budget: null,
      reconnectBy: null,
      recovery: null,
      usage: null,
      replyMessageId: null,
      approverIds: [],
    };
    this.store.runs.push(run);
    this.changing(run.workspaceId, () => this.patch(run, fields));
    this.sendRun(run);
    return run;
  }

  /** A message that mentions agents of its conversation sets off a run for each. */
  afterMessage(message: MessageRec): void {
    if (message.kind !== "message" || message.deleted) return;
    const room = this.state.conversations.find((c) => c.id === message.roomId);
    if (!room) return;
    const answering = answeringAgents(this.state);
    for (const agent of this.state.members) {
      if (agent.kind !== "agent" || agent.removedAt || agent.workspaceId !== room.workspaceId)
        continue;
      if (answering.has(agent.id) || agent.id === message.authorMemberId) continue;
      if (!room.memberIds.includes(agent.id) || isStandIn(agent)) continue;
      if (!mentions(message.body, agent.handle)) continue;
      this.createRun(agent, message, message.authorMemberId);
    }
  }

  /** Sets fields as a control gives them: people by name, times kept, status side effects. */
  private patch(run: RunRec, fields: Rec): void {
    const ws = this.workspace(run.workspaceId);
    for (const [key, value] of Object.entries(fields)) {
      switch (key) {
        case "id":
        case "workspaceId":
        case "permissions":
        case "messageId":
        case "agent":
          break;
        case "status":
          if (typeof value !== "string" || !RUN_STATUSES.includes(value)) {
            throw new HttpError(400, `status must be one of ${RUN_STATUSES.join(", ")}.`);
          }
          run.status = value;
          break;
        case "requestedBy":
          run.requestedBy = value === null ? null : person(this.state, ws, value).id;
          break;
        case "approverIds":
          run.approverIds = peopleIds(this.state, ws, value);
          break;
        case "activity":
          run.activity = this.entries(value);
          break;
        default:
          run[key] = value;
      }
    }
    if (run.status === "running") {
      run.startedAt ??= nowIso();
      if (!("waitReason" in fields)) run.waitReason = null;
    }
    if (ENDED.includes(run.status) && run.status !== "succeeded") run.finishedAt ??= nowIso();
    if (ENDED.includes(run.status)) {
      for (const p of this.store.permissions) {
        if (p.runId === run.id && p.status === "pending") p.status = "expired";
      }
    }
  }

  private entries(value: unknown): Rec[] {
    const list = Array.isArray(value) ? value : [value];
    return list.map((e) => {
      if (!isRec(e) || typeof e.kind !== "string" || !ACTIVITY_KINDS.includes(e.kind)) {
        throw new HttpError(
          400,
          `Each entry needs a kind (${ACTIVITY_KINDS.join(", ")}) and a text.`,
        );
      }
      return { kind: e.kind, text: String(e.text ?? ""), at: timeField(e, "at", nowIso()) };
    });
  }

  private workspace(id: string): WorkspaceRec {
    return this.state.workspaces.find((w) => w.id === id)!;
  }

  private find(id: string | undefined): RunRec {
    const run = this.store.runs.find((r) => r.id === id);
    if (!run) throw new HttpError(404, "That run isn't here.");
    return run;
  }

  /** The agent's reply to a run, in the run's thread (or its conversation); the run succeeds. */
  reply(run: RunRec, body: string, usage: Rec | null = null): MessageRec {
    const st = this.state;
    const agent = this.member(run.agentMemberId)!;
    const room = st.conversations.find((c) => c.id === run.roomId);
    if (!room) throw new HttpError(404, "The run's conversation is gone.");
    const parent = st.messages.find((m) => m.id === run.threadRootId) ?? null;
    const message = postMessage(st, room, agent, body, parent);
    this.realtime.tell(room, { type: "message.created", message });
    this.changing(run.workspaceId, () => {
      run.startedAt ??= run.createdAt;
      Object.assign(run, {
        status: "succeeded",
        waitReason: null,
        finishedAt: nowIso(),
        replyMessageId: message.id,
        ...(usage ? { usage: { ...(isRec(run.usage) ? run.usage : {}), ...usage } } : {}),
      });
      this.patch(run, {});
    });
    this.sendRun(run);
    this.realtime.broadcast(run.workspaceId, { type: "usage.changed" });
    return message;
  }

  /** Ends a run with a text answer the client reads (`outcome`), or with a failure. */
  finish(run: RunRec, end: { text: string } | { error: string }): void {
    this.changing(run.workspaceId, () => {
      run.startedAt ??= run.createdAt;
      if ("text" in end) {
        Object.assign(run, { status: "succeeded", outcome: end.text, finishedAt: nowIso() });
      } else {
        Object.assign(run, { status: "failed", error: end.error });
      }
      run.waitReason = null;
      this.patch(run, {});
    });
    this.sendRun(run);
  }

  // ---- REST ----

  api(below: Router): Router {
    const r = new Layered(below);
    const st = () => this.state;

    r.on("POST", "/api/rooms/:roomId/messages", async (ctx) => {
      const message = (await below.match("POST", ctx.path)!.handler(ctx)) as MessageRec;
      this.afterMessage(message);
      return message;
    });

    r.on("GET", "/api/rooms/:roomId/runs", async (ctx) => {
      const at = inWorkspace(st(), ctx);
      const theirs = (await below.match("GET", ctx.path)!.handler(ctx)) as Rec[];
      const mine = this.store.runs.filter(
        (run) =>
          run.roomId === ctx.params.roomId &&
          (run.ephemeral !== true || run.requestedBy === at.me.id),
      );
      return [...theirs, ...mine.map((run) => this.runView(run))];
    });

    const lists: [string, ListName][] = [
      ["/api/approvals", "approvals"],
      ["/api/permissions", "permissions"],
      ["/api/runs/interrupted", "interrupted"],
    ];
    for (const [path, name] of lists) {
      r.on("GET", path, async (ctx) => {
        const at = inWorkspace(st(), ctx);
        const theirs = (await below.match("GET", path)!.handler(ctx)) as Rec[];
        return [...theirs, ...this.listFor(name, at.me)];
      });
    }

    /** A run of this store in the viewer's workspace, or the route below (onboarding's runs). */
    const action =
      (handle: (run: RunRec, me: MemberRec, ctx: Ctx) => unknown) => async (ctx: Ctx) => {
        const at = inWorkspace(st(), ctx);
        const run = this.store.runs.find(
          (x) => x.id === ctx.params.runId && x.workspaceId === at.ws.id,
        );
        if (!run) {
          const next = below.match("POST", ctx.path);
          if (next) return next.handler(ctx);
          throw new HttpError(404, "That run isn't here.");
        }
        return this.changing(run.workspaceId, () => handle(run, at.me, ctx));
      };

    const mayStop = (run: RunRec, me: MemberRec) =>
      run.requestedBy === me.id ||
      managesAgent(this.member(run.agentMemberId), me) ||
      me.role === "owner";

    r.on(
      "POST",
      "/api/runs/:runId/cancel",
      action((run, me) => {
        if (!["queued", "approval", "running"].includes(run.status)) {
          throw new HttpError(409, "That run has already ended.");
        }
        if (!mayStop(run, me)) {
          throw new HttpError(403, "Only the person who asked, or the agent's owner, can stop it.");
        }
        Object.assign(run, { status: "cancelled", waitReason: null, finishedAt: nowIso() });
        this.patch(run, {});
        this.sendRun(run);
        return this.runView(run);
      }),
    );

    const decideApproval = (approve: boolean) =>
      action((run, me) => {
        if (run.status !== "approval")
          throw new HttpError(409, "That run isn't waiting for approval.");
        if (!this.approves(run, me)) {
          const owner = firstName(this.member(ownerOf(this.member(run.agentMemberId))));
          throw new HttpError(403, `Only ${owner} can approve this run.`);
        }
        if (approve) {
          Object.assign(run, { status: "queued", position: this.ahead(run.agentMemberId, run.id) });
        } else {
          Object.assign(run, { status: "declined", finishedAt: nowIso() });
        }
        run.decidedBy = me.id;
        this.sendRun(run);
        return this.runView(run);
      });
    r.on("POST", "/api/runs/:runId/approve", decideApproval(true));
    r.on("POST", "/api/runs/:runId/decline", decideApproval(false));

    r.on(
      "POST",
      "/api/runs/:runId/retry",
      action((run, me) => {
        if (!["failed", "cancelled", "declined", "interrupted"].includes(run.status)) {
          throw new HttpError(409, "That run is still going.");
        }
        if (run.requestedBy !== me.id && !managesAgent(this.member(run.agentMemberId), me)) {
          throw new HttpError(
            403,
            "Only the person who asked, or the agent's owner, can try again.",
          );
        }
        return this.runView(this.again(run, me.id, "queued"));
      }),
    );

    r.on(
      "POST",
      "/api/runs/:runId/reassign",
      action((run, me, ctx) => {
        if (!["queued", "approval"].includes(run.status)) {
          throw new HttpError(409, "Only a run that hasn't started can go to another agent.");
        }
        if (!mayStop(run, me)) {
          throw new HttpError(403, "Only the person who asked can give it to another agent.");
        }
        const agentId = text(ctx.body, "agentId");
        const agent = this.state.members.find(
          (m) => m.id === agentId && m.workspaceId === run.workspaceId && m.kind === "agent",
        );
        if (!agent || agent.removedAt) throw new HttpError(404, "That agent isn't here.");
        if (agent.id === run.agentMemberId)
          throw new HttpError(400, "It's already with that agent.");
        if (!canUseAgent(agent, me)) {
          throw new HttpError(403, `${agent.displayName} isn't shared with you.`);
        }
        const info = agentInfo(agent);
        Object.assign(run, {
          agentMemberId: agent.id,
          runtime: typeof info.runtime === "string" ? info.runtime : "claude-code",
          status: "queued",
          waitReason: null,
          budget: null,
          position: this.ahead(agent.id, run.id),
        });
        this.sendRun(run);
        return this.runView(run);
      }),
    );

    r.on(
      "POST",
      "/api/runs/:runId/recover",
      action((run, me, ctx) => {
        const act = text(ctx.body, "action");
        if (!["leave", "restart", "resume"].includes(act)) {
          throw new HttpError(400, "action must be leave, restart or resume.");
        }
        if (run.status !== "interrupted") throw new HttpError(409, "That run wasn't interrupted.");
        if (run.recovery) throw new HttpError(409, "Someone already decided what to do with it.");
        if (ownerOf(this.member(run.agentMemberId)) !== me.id && run.requestedBy !== me.id) {
          throw new HttpError(403, "Only the agent's owner or the person who asked can decide.");
        }
        const facts = this.interruptedItem(run);
        if (act !== "leave" && Number(facts.uncertainActions) > 0) {
          throw new HttpError(
            409,
            "Check what it did outside Pellmora first, so nothing's done twice.",
          );
        }
        if (act === "resume" && facts.resumeBlockedBy) {
          throw new HttpError(409, `Can't resume: ${String(facts.resumeBlockedBy)}`);
        }
        if (
          act === "restart" &&
          (facts.restartWarnings as string[]).length > 0 &&
          field(ctx.body, "acknowledge") !== true
        ) {
          throw new HttpError(
            409,
            "Starting again may redo what it did. Confirm to start it anyway.",
          );
        }
        run.recovery = { by: me.id, action: act, at: nowIso() };
        this.sendRun(run);
        if (act === "restart") this.again(run, run.requestedBy, "queued");
        if (act === "resume") this.again(run, run.requestedBy, "running");
        return this.runView(run);
      }),
    );

    r.on(
      "POST",
      "/api/runs/:runId/budget-override",
      action((run, me) => {
        if (run.status !== "queued" || run.waitReason !== "budget") {
          throw new HttpError(409, "That run isn't held by a budget.");
        }
        const scope = isRec(run.budget) ? run.budget.scope : "agent";
        const may =
          scope === "workspace"
            ? me.role === "owner"
            : managesAgent(this.member(run.agentMemberId), me);
        if (!may) {
          throw new HttpError(
            403,
            scope === "workspace"
              ? "Only workspace owners can let a run past the workspace's cap."
              : "Only the agent's managers can let a run past its budget.",
          );
        }
        Object.assign(run, {
          waitReason: null,
          budget: null,
          budgetOverride: { by: me.id, at: nowIso() },
          position: this.ahead(run.agentMemberId, run.id),
        });
        this.sendRun(run);
        this.realtime.broadcast(run.workspaceId, { type: "usage.changed" });
        return this.runView(run);
      }),
    );

    r.on("POST", "/api/permissions/:id/decide", (ctx) => {
      const at = inWorkspace(st(), ctx);
      const request = this.store.permissions.find(
        (p) => p.id === ctx.params.id && p.workspaceId === at.ws.id,
      );
      if (!request) {
        const next = below.match("POST", ctx.path);
        if (next) return next.handler(ctx);
        throw new HttpError(404, "That request isn't here.");
      }
      const decision = text(ctx.body, "decision");
      if (!DECISIONS.includes(decision)) {
        throw new HttpError(400, `decision must be one of ${DECISIONS.join(", ")}.`);
      }
      if (!request.deciderIds.includes(at.me.id)) {
        const who = firstName(this.member(request.deciderIds[0]));
        throw new HttpError(
          403,
          `Only ${request.deciderIds.length ? who : "its owner"} can decide this.`,
        );
      }
      if (request.status !== "pending")
        throw new HttpError(409, "That request was already decided.");
      const rule = text(ctx.body, "rule").trim();
      if (decision === "allow_always" && !rule) {
        throw new HttpError(400, "Say which rule to allow always.");
      }
      return this.changing(request.workspaceId, () => {
        Object.assign(request, {
          status: decision === "deny" ? "denied" : "allowed",
          decision,
          rule: decision === "allow_always" ? rule : null,
          decidedBy: at.me.id,
          decidedAt: nowIso(),
        });
        const run = this.store.runs.find((x) => x.id === request.runId);
        if (run) this.sendRun(run);
        return { request: this.permissionView(request) };
      });
    });

    return r;
  }

  /** A new attempt of a run's request: the same trigger, the same agent. */
  private again(run: RunRec, requestedBy: string | null, status: "queued" | "running"): RunRec {
    const agent = this.member(run.agentMemberId);
    if (!agent || agent.removedAt) throw new HttpError(409, "That agent was removed.");
    const trigger = this.state.messages.find((m) => m.id === run.triggerMessageId);
    if (!trigger) throw new HttpError(409, "The message that asked for it is gone.");
    return this.createRun(agent, trigger, requestedBy, {
      status,
      retryOf: run.id,
      ...(status === "running" ? { session: run.session ?? null } : {}),
    });
  }

  // ---- Controls ----

  control(below: Router): Router {
    const r = new Layered(below);
    const st = () => this.state;

    // Messages the controls post mention agents too.
    r.on("POST", "/_control/live/message", async (ctx) => {
      const reply = (await below.match("POST", ctx.path)!.handler(ctx)) as { message: MessageRec };
      this.afterMessage(reply.message);
      return reply;
    });

    r.on("GET", "/_control/runs", () => ({
      runs: this.store.runs.map((run) => this.runView(run)),
    }));

    r.on("POST", "/_control/runs", ({ body }) => {
      const message = st().messages.find((m) => m.id === text(body, "messageId"));
      if (!message) throw new HttpError(404, "No message with that messageId.");
      const room = st().conversations.find((c) => c.id === message.roomId)!;
      const ws = this.workspace(room.workspaceId);
      const agent = agentNamed(st(), ws, field(body, "agent"));
      const fields = isRec(body) ? { ...body } : {};
      const requester =
        fields.requestedBy !== undefined
          ? person(st(), ws, fields.requestedBy).id
          : message.authorMemberId;
      delete fields.requestedBy;
      return { run: this.runView(this.createRun(agent, message, requester, fields)) };
    });

    // {room?: "general", agent?: "scout", from?: "tomas", texts?: [..]}: each text is posted by
    // `from` to the agent, whose run then waits for approval (its owner's): requests waiting
    // in one conversation. Answers {runIds, messageIds}.
    r.on("POST", "/_control/runs/approvals", ({ body }) => {
      const ws = workspaceOf(st(), body);
      const room = roomNamed(st(), ws, field(body, "room") ?? "general");
      const agent = agentNamed(st(), ws, field(body, "agent") ?? "scout");
      const from = person(st(), ws, field(body, "from") ?? "tomas");
      const given = field(body, "texts");
      const texts = Array.isArray(given)
        ? given.map(String)
        : ["Deploy the hotfix to staging", "Rotate the staging API keys"];
      const runIds: string[] = [];
      const messageIds: string[] = [];
      for (const words of texts) {
        const message = addMessage(st(), room, from, `@${agent.handle} ${words}`);
        this.realtime.tell(room, { type: "message.created", message });
        runIds.push(this.createRun(agent, message, from.id, { status: "approval" }).id);
        messageIds.push(message.id);
      }
      return { runIds, messageIds };
    });

    const patchRun = ({ params, body }: Ctx) => {
      const run = this.find(params.id);
      this.changing(run.workspaceId, () => this.patch(run, isRec(body) ? body : {}));
      this.sendRun(run);
      return { run: this.runView(run) };
    };
    r.on("PATCH", "/_control/runs/:id", patchRun);
    // The same for callers that only send GET, POST and PUT.
    r.on("POST", "/_control/runs/:id", patchRun);

    r.on("POST", "/_control/runs/:id/activity", ({ params, body }) => {
      const run = this.find(params.id);
      const given = field(body, "entries");
      const added = this.entries(given === undefined ? body : given);
      this.changing(run.workspaceId, () => run.activity.push(...added));
      this.sendRun(run);
      return { run: this.runView(run) };
    });

    r.on("POST", "/_control/runs/:id/reply", ({ params, body }) => {
      const run = this.find(params.id);
      const usage = field(body, "usage");
      const message = this.reply(run, text(body, "body") || "Done.", isRec(usage) ? usage : null);
      return { run: this.runView(run), message };
    });

    // {text?, error?}: ends a run that is still going with that answer (or that failure), the
    // way a private answer's run ends on its own.
    r.on("POST", "/_control/runs/:id/finish", ({ params, body }) => {
      const run = this.find(params.id);
      if (ENDED.includes(run.status)) throw new HttpError(409, "That run has already ended.");
      const error = text(body, "error");
      this.finish(run, error ? { error } : { text: text(body, "text") || "Done." });
      return { run: this.runView(run) };
    });

    r.on("POST", "/_control/runs/:id/permissions", ({ params, body }) => {
      const run = this.find(params.id);
      const ws = this.workspace(run.workspaceId);
      const owner = ownerOf(this.member(run.agentMemberId));
      const given = field(body, "deciderIds");
      const deciderIds = given === undefined ? (owner ? [owner] : []) : peopleIds(st(), ws, given);
      const request: PermissionRec = {
        id: newId(st(), "perm"),
        workspaceId: run.workspaceId,
        runId: run.id,
        agentMemberId: run.agentMemberId,
        roomId: run.roomId,
        tool: text(body, "tool") || "Bash",
        summary: text(body, "summary"),
        input: text(body, "input"),
        cwd: text(body, "cwd") || null,
        where: this.where(run),
        suggestedRule: text(body, "suggestedRule") || null,
        deciderIds,
        expiresAt: timeField(body, "expiresAt", new Date(Date.now() + 10 * 60_000).toISOString()),
        status: "pending",
        createdAt: nowIso(),
      };
      this.changing(run.workspaceId, () => this.store.permissions.push(request));
      this.sendRun(run);
      return { request: this.permissionView(request) };
    });

    r.on("POST", "/_control/runs/:id/interrupt", ({ params, body }) => {
      const run = this.find(params.id);
      const num = (name: string) => {
        const v = Number(field(body, name) ?? 0);
        return Number.isFinite(v) ? v : 0;
      };
      const warnings = field(body, "restartWarnings");
      const task = field(body, "task");
      const worktree = field(body, "worktree");
      const lastActivity = field(body, "lastActivity");
      const blocked = field(body, "resumeBlockedBy");
      this.changing(run.workspaceId, () => {
        this.store.facts.set(run.id, {
          task: isRec(task) ? task : typeof task === "string" ? { title: task } : null,
          lastActivity: typeof lastActivity === "string" ? lastActivity : null,
          worktree: isRec(worktree) ? worktree : null,
          uncertainActions: num("uncertainActions"),
          restartWarnings: Array.isArray(warnings) ? warnings.map(String) : [],
          resumeBlockedBy: typeof blocked === "string" && blocked ? blocked : null,
          sessionKept: field(body, "sessionKept") === true,
        });
        const error = field(body, "error");
        Object.assign(run, {
          status: "interrupted",
          error: typeof error === "string" ? error : null,
          recovery: null,
        });
        this.patch(run, {});
      });
      this.sendRun(run);
      return { item: this.interruptedItem(run) };
    });

    // A system message with any event: {room, system: {event, ...}, body?, author?, parentId?}.
    r.on("POST", "/_control/system", ({ body }) => {
      const ws = workspaceOf(st(), body);
      const room = roomNamed(st(), ws, field(body, "room"));
      const system = field(body, "system");
      if (!isRec(system) || typeof system.event !== "string") {
        throw new HttpError(400, "system must be an object with an event.");
      }
      const author = field(body, "author");
      const message = postSystem(st(), this.realtime, room, system, {
        body: text(body, "body"),
        authorId:
          author === undefined || author === null ? null : person(st(), ws, author, "member").id,
        parentId: text(body, "parentId") || null,
      });
      return { message };
    });

    // Computers and agents the run cards read.
    const gatewayNamed = (ws: WorkspaceRec | null, key: unknown): GatewayRec => {
      const g = st().gateways.find(
        (x) => (x.id === key || x.name === key) && (!ws || x.workspaceId === ws.id),
      );
      if (!g) throw new HttpError(404, `No computer "${String(key)}".`);
      return g;
    };
    const sendGateway = (g: GatewayRec) => {
      this.realtime.broadcast(g.workspaceId, { type: "gateway.updated", gateway: gatewayView(g) });
      return { gateway: gatewayView(g) };
    };

    // {online?, name?, lastSeenAt?, info?}
    r.on("PATCH", "/_control/gateways/:id", ({ params, body }) => {
      const g = gatewayNamed(null, params.id);
      const online = field(body, "online");
      if (typeof online === "boolean") {
        g.online = online;
        if (online) g.connectedAt = nowIso();
        g.lastSeenAt = timeField(body, "lastSeenAt", nowIso());
      }
      const name = text(body, "name");
      if (name) g.name = name;
      const info = field(body, "info");
      if (isRec(info)) g.info = { ...g.info, ...info };
      return sendGateway(g);
    });

    // {name, owner, online?, hostname?, agents?: [handles]}: a computer, linked to those agents.
    r.on("POST", "/_control/gateways", ({ body }) => {
      const ws = workspaceOf(st(), body);
      const owner = person(st(), ws, field(body, "owner") ?? "mira");
      const name = text(body, "name") || `${firstName(owner)}'s computer`;
      const g: GatewayRec = {
        id: newId(st(), "g"),
        workspaceId: ws.id,
        name,
        kind: "computer",
        ownerMemberId: owner.id,
        online: field(body, "online") === true,
        lastSeenAt: timeField(body, "lastSeenAt", nowIso()),
        connectedAt: field(body, "online") === true ? nowIso() : null,
        tokenCreatedAt: nowIso(),
        alwaysOn: false,
        alwaysOnSetting: null,
        info: {
          version: "0.6.9",
          hostname: text(body, "hostname") || "computer",
          platform: "linux",
        },
        tokenHash: null,
      };
      st().gateways.push(g);
      const reply = sendGateway(g);
      const agents = field(body, "agents");
      for (const key of Array.isArray(agents) ? agents : []) {
        const agent = agentNamed(st(), ws, key);
        agent.agent = { ...agent.agent, gatewayId: g.id };
        this.realtime.broadcast(ws.id, { type: "member.updated", member: memberView(agent) });
      }
      return reply;
    });

    // {gateway?: id | name | null, hidden?, rooms?: ["general"] (joins them), ...agent fields
    // (requireApproval, shareMode, pausedAt…)}
    r.on("PATCH", "/_control/agents/:agent", ({ params, body }) => {
      const ws = workspaceOf(st(), body);
      const agent = agentNamed(st(), ws, params.agent);
      const fields = isRec(body) ? { ...body } : {};
      delete fields.workspaceId;
      if ("gateway" in fields) {
        fields.gatewayId = fields.gateway === null ? null : gatewayNamed(ws, fields.gateway).id;
        delete fields.gateway;
      }
      const { hidden, rooms, ...info } = fields;
      if (typeof hidden === "boolean") agent.hidden = hidden;
      for (const name of Array.isArray(rooms) ? rooms : []) {
        const room = roomNamed(st(), ws, name);
        if (room.memberIds.includes(agent.id)) continue;
        room.memberIds.push(agent.id);
        for (const id of room.memberIds) {
          const viewer = this.member(id);
          if (viewer?.kind !== "human") continue;
          this.realtime.sendTo(ws.id, [id], {
            type: "conversation.updated",
            conversation: conversationView(st(), room, viewer),
          });
        }
      }
      agent.agent = { ...agent.agent, ...info };
      this.realtime.broadcast(ws.id, { type: "member.updated", member: memberView(agent) });
      return { agent: memberView(agent) };
    });

    return r;
  }
}
