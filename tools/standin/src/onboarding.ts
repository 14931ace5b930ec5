// Onboarding: joining and creating workspaces as the client reads them, invites, agents made
// from templates with their portraits, and an agent that answers its mentions.
//
// - POST /api/agents {name, handle? (only when typed), portraitId?, and any of the settings
//   PATCH /api/agents/:id takes (agentAdmin.ts)}: makes the viewer's agent with a new agent's
//   defaults for what isn't given (agentSettings.ts), in #general; the handle is suggested from
//   the name unless typed. Answers the member and sends "member.updated". 400 "name: …" without
//   a name, 400 "handle: …" for a malformed handle, 409 for a taken one, 400 mentioning
//   "computer" for a computer that isn't the viewer's.
// - POST /api/workspace/invites {emails} → {sent, failed}: addresses the mail server refuses
//   (set by the control below) or that aren't addresses come back in `failed`, as typed.
// - GET /api/workspace also carries the invite: inviteCode, inviteCreatedAt, inviteCreatedBy
//   and inviteUses (people who joined with this code). POST /api/workspace/invite-code (owners)
//   makes a new code, so the old one stops working, and answers the workspace.
import { randomBytes } from "node:crypto";
import { PORTRAITS } from "./agentAdmin.ts";
import {
  checkedHandle,
  checkedName,
  checkedSettings,
  newAgentSettings,
  suggestedHandle,
  takenHandles,
} from "./agentSettings.ts";
import { HttpError, Layered, field, text, type Ctx, type Router } from "./http.ts";
import type { Controls } from "./control.ts";
import type { Realtime } from "./realtime.ts";
import { userForToken } from "./rest.ts";
import {
  addAgent,
  addMessage,
  newId,
  type MemberRec,
  type MessageRec,
  type State,
  type UserRec,
  type WorkspaceRec,
} from "./state.ts";
import { meView, memberOf, memberView, workspacesOf } from "./views.ts";

type Rec = Record<string, unknown>;

const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;
const MAX_INVITES = 50;

/** How long a stand-in agent takes to start a run, and then to answer. */
const START_MS = 300;
const ANSWER_MS = 700;
/** How often a run waiting for its computer looks again. */
const WAIT_POLL_MS = 200;

interface Extras {
  /** Agents made through POST /api/agents: these answer when mentioned. */
  answering: Set<string>;
  runs: Rec[];
  /** Invites that went out, for tests to read. */
  invites: { workspaceId: string; email: string; by: string }[];
  /** Addresses the mail server refuses. */
  refused: Set<string>;
  /** When each workspace's code was made, by whom, and how often it was used since. */
  codes: Map<string, { createdAt: string; createdBy: string | null; uses: number }>;
  timers: Set<ReturnType<typeof setTimeout>>;
}

const extrasByState = new WeakMap<State, Extras>();

function extrasOf(state: State): Extras {
  let x = extrasByState.get(state);
  if (!x) {
    x = {
      answering: new Set(),
      runs: [],
      invites: [],
      refused: new Set(),
      codes: new Map(),
      timers: new Set(),
    };
    extrasByState.set(state, x);
  }
  return x;
}

/** Agents made through onboarding: they answer their mentions on their own. */
export function answeringAgents(state: State): ReadonlySet<string> {
  return extrasOf(state).answering;
}

function bearerUser(state: State, ctx: Ctx): UserRec {
  const header = ctx.req.headers.authorization ?? "";
  const user = userForToken(state, /^Bearer (.+)$/.exec(header)?.[1]?.trim() ?? null);
  if (!user) throw new HttpError(401, "Your session has ended. Sign in again.");
  return user;
}

/** The user's member in the workspace the request names (else their first). */
function viewer(state: State, ctx: Ctx): { user: UserRec; ws: WorkspaceRec; me: MemberRec } {
  const user = bearerUser(state, ctx);
  const asked = ctx.req.headers["x-workspace-id"];
  const mine = workspacesOf(state, user);
  const ws = typeof asked === "string" && asked ? mine.find((w) => w.id === asked) : mine[0];
  if (!ws) throw new HttpError(403, "You're not a member of that workspace.");
  return { user, ws, me: memberOf(state, ws, user)! };
}

const now = () => new Date().toISOString();

function inviteOf(state: State, ws: WorkspaceRec) {
  const codes = extrasOf(state).codes;
  let code = codes.get(ws.id);
  if (!code) {
    const owner = state.members.find(
      (m) => m.workspaceId === ws.id && m.role === "owner" && !m.removedAt,
    );
    code = { createdAt: ws.createdAt, createdBy: owner?.id ?? null, uses: 0 };
    codes.set(ws.id, code);
  }
  return code;
}

/** The workspace answer with its invite. */
function withInvite(state: State, ws: WorkspaceRec, view: object) {
  const code = inviteOf(state, ws);
  return {
    ...view,
    inviteCode: ws.inviteCode,
    inviteCreatedAt: code.createdAt,
    inviteCreatedBy: code.createdBy,
    inviteUses: code.uses,
  };
}

function newCode(): string {
  return randomBytes(4)
    .toString("hex")
    .toUpperCase()
    .replace(/^(.{4})/, "$1-");
}

export function onboardingApi(controls: Controls, realtime: Realtime, below: Router): Router {
  const r = new Layered(below);
  const st = (): State => controls.state;

  /** Runs the route below, then answers the me-shaped record of the workspace it returned. */
  const asMe = (method: string, path: string) => async (ctx: Ctx) => {
    const state = st();
    const user = bearerUser(state, ctx);
    const reply = (await below.match(method, path)!.handler(ctx)) as { id?: unknown };
    const ws = state.workspaces.find((w) => w.id === reply?.id);
    if (!ws) return reply;
    const me = meView(state, user, ws);
    return { ...me, workspace: { ...me.workspace, inviteCode: ws.inviteCode } };
  };
  r.on("POST", "/api/workspaces", asMe("POST", "/api/workspaces"));
  const join = asMe("POST", "/api/workspaces/join");
  r.on("POST", "/api/workspaces/join", async (ctx) => {
    const state = st();
    const user = bearerUser(state, ctx);
    const before = new Set(workspacesOf(state, user).map((w) => w.id));
    const reply = (await join(ctx)) as { workspace?: { id?: unknown } };
    const ws = state.workspaces.find((w) => w.id === reply?.workspace?.id);
    if (ws && !before.has(ws.id)) inviteOf(state, ws).uses += 1;
    return reply;
  });

  r.on("GET", "/api/workspace", async (ctx) => {
    const state = st();
    const at = viewer(state, ctx);
    const view = (await below.match("GET", "/api/workspace")!.handler(ctx)) as object;
    return withInvite(state, at.ws, view);
  });

  r.on("POST", "/api/workspace/invite-code", async (ctx) => {
    const state = st();
    const at = viewer(state, ctx);
    // Below refuses anyone but an owner.
    await below.match("POST", "/api/workspace/invite-code")!.handler(ctx);
    let code = newCode();
    while (state.workspaces.some((w) => w.inviteCode === code)) code = newCode();
    at.ws.inviteCode = code;
    extrasOf(state).codes.set(at.ws.id, { createdAt: now(), createdBy: at.me.id, uses: 0 });
    const view = withInvite(
      state,
      at.ws,
      (await below.match("GET", "/api/workspace")!.handler(ctx)) as object,
    );
    realtime.broadcast(at.ws.id, { type: "workspace.updated", workspace: view });
    return view;
  });

  r.on("POST", "/api/workspace/invites", (ctx) => {
    const state = st();
    const at = viewer(state, ctx);
    const emails = field(ctx.body, "emails");
    if (!Array.isArray(emails) || emails.length === 0) {
      throw new HttpError(400, "Add at least one email address.");
    }
    if (emails.length > MAX_INVITES) throw new HttpError(400, "Send at most 50 invites at once.");
    if (!state.server.mail) throw new HttpError(400, "Email isn't set up for this workspace.");
    const x = extrasOf(state);
    const sent: string[] = [];
    const failed: string[] = [];
    for (const raw of emails) {
      const email = typeof raw === "string" ? raw.trim().toLowerCase() : "";
      if (!EMAIL.test(email) || x.refused.has(email)) {
        failed.push(typeof raw === "string" ? raw : String(raw));
        continue;
      }
      x.invites.push({ workspaceId: at.ws.id, email, by: at.me.id });
      sent.push(email);
    }
    return { sent, failed };
  });

  r.on("POST", "/api/agents", (ctx) => {
    const state = st();
    const at = viewer(state, ctx);
    const body = ctx.body;
    const name = checkedName(field(body, "name"));
    const typed = field(body, "handle");
    const handle =
      typeof typed === "string" && typed.trim()
        ? checkedHandle(state, at.ws, typed)
        : suggestedHandle(name, takenHandles(state, at.ws));
    const fields = checkedSettings(state, at.ws, body, at.me);
    const asked = text(body, "portraitId");
    const portraitId = PORTRAITS.includes(asked)
      ? asked
      : PORTRAITS[Math.floor(Math.random() * PORTRAITS.length)]!;
    const agent = addAgent(state, at.ws, name, at.me, "claude-code", portraitId);
    agent.handle = handle;
    Object.assign(agent.agent!, newAgentSettings(), fields);
    // A new agent can be mentioned in the rooms everyone is in.
    for (const room of state.conversations) {
      if (room.workspaceId === at.ws.id && room.kind === "room" && room.name === "general") {
        room.memberIds.push(agent.id);
      }
    }
    extrasOf(state).answering.add(agent.id);
    realtime.broadcast(at.ws.id, { type: "member.updated", member: memberView(agent) });
    return memberView(agent);
  });

  // A message that mentions an answering agent sets off a run, and the agent replies in the
  // thread once its computer is online.
  r.on("POST", "/api/rooms/:roomId/messages", async (ctx) => {
    const state = st();
    const message = (await below.match("POST", ctx.path)!.handler(ctx)) as MessageRec;
    const x = extrasOf(state);
    if (message.parentId === null) {
      for (const agent of state.members) {
        if (!x.answering.has(agent.id) || agent.removedAt) continue;
        const handle = agent.handle.replace(/[^a-z0-9-]/g, "\\$&");
        if (!new RegExp(`@${handle}(?![a-z0-9-])`).test(message.body)) continue;
        startRun(state, realtime, agent, message);
      }
    }
    return message;
  });

  r.on("GET", "/api/rooms/:roomId/runs", async (ctx) => {
    const state = st();
    const theirs = (await below.match("GET", ctx.path)!.handler(ctx)) as Rec[];
    const mine = extrasOf(state).runs.filter((run) => run.roomId === ctx.params.roomId);
    return [...theirs, ...mine.map(publicRun)];
  });

  const ownRun = (ctx: Ctx) => {
    const state = st();
    const at = viewer(state, ctx);
    const run = extrasOf(state).runs.find(
      (x) => x.id === ctx.params.runId && x.workspaceId === at.ws.id,
    );
    if (!run) throw new HttpError(404, "That run isn't here.");
    return { state, run };
  };

  r.on("POST", "/api/runs/:runId/cancel", (ctx) => {
    const { run } = ownRun(ctx);
    if (!["queued", "running", "approval"].includes(String(run.status))) {
      throw new HttpError(409, "That run has already ended.");
    }
    Object.assign(run, { status: "cancelled", waitReason: null, finishedAt: now() });
    sendRun(realtime, run);
    return publicRun(run);
  });

  r.on("POST", "/api/runs/:runId/retry", (ctx) => {
    const { state, run } = ownRun(ctx);
    if (!["failed", "cancelled", "declined", "interrupted"].includes(String(run.status))) {
      throw new HttpError(409, "That run is still going.");
    }
    const agent = state.members.find((m) => m.id === run.agentMemberId);
    const trigger = state.messages.find((m) => m.id === run.triggerMessageId);
    if (!agent || agent.removedAt || !trigger) throw new HttpError(409, "That agent is gone.");
    return publicRun(startRun(state, realtime, agent, trigger));
  });

  return r;
}

function publicRun(run: Rec): Rec {
  const { workspaceId: _w, ...rest } = run;
  return rest;
}

function sendRun(realtime: Realtime, run: Rec): void {
  realtime.broadcast(String(run.workspaceId), { type: "run.updated", run: publicRun(run) });
}

function gatewayOnline(state: State, agent: MemberRec): boolean {
  const id = agent.agent?.gatewayId;
  return !!id && state.gateways.some((g) => g.id === id && g.online);
}

function later(state: State, ms: number, fn: () => void): void {
  const x = extrasOf(state);
  const timer = setTimeout(() => {
    x.timers.delete(timer);
    fn();
  }, ms);
  timer.unref?.();
  x.timers.add(timer);
}

function startRun(state: State, realtime: Realtime, agent: MemberRec, trigger: MessageRec): Rec {
  const run: Rec = {
    id: newId(state, "run"),
    workspaceId: agent.workspaceId,
    agentMemberId: agent.id,
    roomId: trigger.roomId,
    triggerMessageId: trigger.id,
    status: "queued",
    waitReason: gatewayOnline(state, agent) ? null : "computer_offline",
    position: 0,
    createdAt: now(),
    startedAt: null,
    finishedAt: null,
    error: null,
  };
  extrasOf(state).runs.push(run);
  sendRun(realtime, run);

  const step = () => {
    if (run.status !== "queued") return;
    if (!gatewayOnline(state, agent)) {
      if (run.waitReason !== "computer_offline") {
        run.waitReason = "computer_offline";
        sendRun(realtime, run);
      }
      later(state, WAIT_POLL_MS, step);
      return;
    }
    Object.assign(run, { status: "running", waitReason: null, startedAt: now() });
    sendRun(realtime, run);
    later(state, ANSWER_MS, () => answer(state, realtime, agent, trigger, run));
  };
  later(state, START_MS, step);
  return run;
}

function answer(
  state: State,
  realtime: Realtime,
  agent: MemberRec,
  trigger: MessageRec,
  run: Rec,
): void {
  if (run.status !== "running") return;
  const room = state.conversations.find((c) => c.id === trigger.roomId);
  if (!room) return;
  const purpose = String(agent.agent?.purpose ?? "").toLowerCase();
  const body =
    `Hi! I'm ${agent.displayName}` +
    (purpose ? `, here for ${purpose}` : "") +
    ". Mention me in any room with a question and I'll answer in the thread.";
  const reply = addMessage(state, room, agent, body, now(), trigger.id);
  trigger.replyCount += 1;
  trigger.lastReplyAt = reply.createdAt;
  trigger.replyAuthorIds = [
    agent.id,
    ...trigger.replyAuthorIds.filter((id) => id !== agent.id),
  ].slice(0, 3);
  realtime.broadcast(room.workspaceId, { type: "message.created", message: reply });
  Object.assign(run, { status: "succeeded", finishedAt: now(), replyMessageId: reply.id });
  sendRun(realtime, run);
}

export function onboardingControl(controls: Controls, _realtime: Realtime, below: Router): Router {
  const r = new Layered(below);

  // The old state's agents stop answering when the data goes back to its seed.
  r.on("POST", "/_control/reset", (ctx) => {
    const x = extrasByState.get(controls.state);
    for (const timer of x?.timers ?? []) clearTimeout(timer);
    x?.timers.clear();
    return below.match("POST", "/_control/reset")!.handler(ctx);
  });

  // Every invite that went out since the last reset.
  r.on("GET", "/_control/onboarding/invites", () => extrasOf(controls.state).invites);

  // {refuse: [addresses]}: the mail server turns these away.
  r.on("PUT", "/_control/onboarding/mail", ({ body }) => {
    const list = field(body, "refuse");
    const x = extrasOf(controls.state);
    x.refused = new Set(
      (Array.isArray(list) ? list : []).map((a) => String(a).trim().toLowerCase()),
    );
    return { refused: [...x.refused] };
  });

  // The runs stand-in agents have made.
  r.on("GET", "/_control/onboarding/runs", () => extrasOf(controls.state).runs.map(publicRun));

  return r;
}
