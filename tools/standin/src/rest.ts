// REST under /api/, speaking what the desktop client sends and reads.
import { HttpError, Router, field, text, type Ctx } from "./http.ts";
import { followOnReply } from "./inbox.ts";
import {
  addHuman,
  addMessage,
  addRoom,
  addUser,
  addWorkspace,
  gatewayView,
  newToken,
  passwordMatches,
  type ConversationRec,
  type MemberRec,
  type State,
  type UserRec,
  type WorkspaceRec,
} from "./state.ts";
import {
  conversationView,
  meView,
  memberOf,
  memberView,
  seenBy,
  summaryView,
  visibleConversations,
  workspaceView,
  workspacesOf,
} from "./views.ts";

export interface Hub {
  broadcast(workspaceId: string, event: Record<string, unknown>): void;
  /** An event about a conversation, to those who may read it. */
  tell(room: ConversationRec, event: Record<string, unknown>): void;
  onlineMemberIds(workspaceId: string): Set<string>;
}

const PAGE = 60;

function bearer(ctx: Ctx): string | null {
  const header = ctx.req.headers.authorization ?? "";
  const match = /^Bearer (.+)$/.exec(header);
  return match ? match[1]!.trim() : null;
}

export function userForToken(state: State, token: string | null): UserRec | null {
  if (!token) return null;
  const id = state.sessions.get(token);
  return state.users.find((u) => u.id === id) ?? null;
}

function signedIn(state: State, ctx: Ctx): UserRec {
  const user = userForToken(state, bearer(ctx));
  // The only 401 this server gives: a missing, unknown or revoked token.
  if (!user) throw new HttpError(401, "Your session has ended. Sign in again.");
  return user;
}

/** The workspace named by X-Workspace-Id, else the user's first; null when they have none. */
function chosenWorkspace(state: State, ctx: Ctx, user: UserRec): WorkspaceRec | null {
  const asked = ctx.req.headers["x-workspace-id"];
  const mine = workspacesOf(state, user);
  if (typeof asked === "string" && asked) {
    const ws = mine.find((w) => w.id === asked);
    if (ws) return ws;
  }
  return mine[0] ?? null;
}

export interface InWorkspace {
  user: UserRec;
  ws: WorkspaceRec;
  me: MemberRec;
}

export function inWorkspace(state: State, ctx: Ctx): InWorkspace {
  const user = signedIn(state, ctx);
  const asked = ctx.req.headers["x-workspace-id"];
  const ws = chosenWorkspace(state, ctx, user);
  if (!ws) throw new HttpError(404, "You're not in a workspace yet.");
  if (typeof asked === "string" && asked && asked !== ws.id) {
    throw new HttpError(403, "You're not a member of that workspace.");
  }
  return { user, ws, me: memberOf(state, ws, user)! };
}

export function conversationFor(state: State, at: InWorkspace, id: string) {
  const c = state.conversations.find((x) => x.id === id && x.workspaceId === at.ws.id);
  const visible =
    c && (c.memberIds.includes(at.me.id) || c.observerIds.includes(at.me.id) || !c.private);
  if (!c || !visible) throw new HttpError(404, "That conversation isn't here.");
  return c;
}

function requireOwner(at: InWorkspace) {
  if (at.me.role !== "owner") throw new HttpError(403, "Only workspace owners can do that.");
}

const EMAIL = /^[^\s@]+@[^\s@]+$/;

export function apiRoutes(state: () => State, hub: Hub): Router {
  const r = new Router();

  r.on("GET", "/api/server", () => {
    const s = state().server;
    return { ...(s.version ? { version: s.version } : {}), name: s.name, mail: s.mail };
  });

  r.on("POST", "/api/auth/signup", ({ body }) => {
    const st = state();
    const name = text(body, "name").trim();
    const email = text(body, "email").trim().toLowerCase();
    const password = text(body, "password");
    if (!name) throw new HttpError(400, "Tell us your name.");
    if (!EMAIL.test(email)) throw new HttpError(400, "That doesn't look like an email address.");
    if (password.length < 8)
      throw new HttpError(400, "Use at least 8 characters for your password.");
    if (st.users.some((u) => u.email === email)) {
      throw new HttpError(409, "There's already an account with that email. Sign in instead.");
    }
    const user = addUser(st, name, email, password);
    const token = newToken();
    st.sessions.set(token, user.id);
    return { token, me: meView(st, user, null) };
  });

  r.on("POST", "/api/auth/login", ({ body }) => {
    const st = state();
    const email = text(body, "email").trim().toLowerCase();
    const user = st.users.find((u) => u.email === email);
    if (!user || !passwordMatches(user, text(body, "password"))) {
      throw new HttpError(400, "That email and password don't match an account here.");
    }
    const token = newToken();
    st.sessions.set(token, user.id);
    return { token, me: meView(st, user, workspacesOf(st, user)[0] ?? null) };
  });

  r.on("POST", "/api/auth/logout", (ctx) => {
    signedIn(state(), ctx);
    state().sessions.delete(bearer(ctx)!);
    return {};
  });

  r.on("GET", "/api/me", (ctx) => {
    const st = state();
    const user = signedIn(st, ctx);
    return meView(st, user, chosenWorkspace(st, ctx, user));
  });

  r.on("GET", "/api/workspaces", (ctx) => {
    const st = state();
    const user = signedIn(st, ctx);
    return workspacesOf(st, user).map((ws) => summaryView(st, ws, user));
  });

  r.on("POST", "/api/workspaces", (ctx) => {
    const st = state();
    const user = signedIn(st, ctx);
    const name = text(ctx.body, "name").trim();
    if (!name) throw new HttpError(400, "Give the workspace a name.");
    const ws = addWorkspace(st, name);
    const owner = addHuman(st, ws, user, "owner");
    addRoom(st, ws, "general", [owner], owner);
    return workspaceView(st, ws);
  });

  r.on("POST", "/api/workspaces/join", (ctx) => {
    const st = state();
    const user = signedIn(st, ctx);
    const code = text(ctx.body, "inviteCode")
      .replace(/[^0-9a-z]/gi, "")
      .toUpperCase();
    const ws = st.workspaces.find((w) => w.inviteCode.replace("-", "") === code);
    if (!code || !ws) throw new HttpError(404, "That invite code doesn't match a workspace.");
    if (!memberOf(st, ws, user)) addHuman(st, ws, user, "member");
    return workspaceView(st, ws);
  });

  r.on("GET", "/api/workspace", (ctx) => workspaceView(state(), inWorkspace(state(), ctx).ws));

  r.on("PATCH", "/api/workspace", (ctx) => {
    const st = state();
    const at = inWorkspace(st, ctx);
    requireOwner(at);
    const name = field(ctx.body, "name");
    if (typeof name === "string" && name.trim()) at.ws.name = name.trim();
    const view = workspaceView(st, at.ws);
    hub.broadcast(at.ws.id, { type: "workspace.updated", workspace: view });
    return view;
  });

  r.on("POST", "/api/workspace/invite-code", (ctx) => {
    const at = inWorkspace(state(), ctx);
    requireOwner(at);
    return { inviteCode: at.ws.inviteCode };
  });

  r.on("GET", "/api/members", (ctx) => {
    const st = state();
    const at = inWorkspace(st, ctx);
    return st.members
      .filter((m) => m.workspaceId === at.ws.id && seenBy(m, at.me.id))
      .map(memberView);
  });

  r.on("GET", "/api/conversations", (ctx) => {
    const st = state();
    const at = inWorkspace(st, ctx);
    const archived = ctx.query.get("archived") === "1";
    return visibleConversations(st, at.me)
      .filter((c) => (c.archivedAt !== null) === archived)
      .map((c) => conversationView(st, c, at.me));
  });

  r.on("GET", "/api/rooms/:roomId/messages", (ctx) => {
    const st = state();
    const room = conversationFor(st, inWorkspace(st, ctx), ctx.params.roomId!);
    const before = ctx.query.get("before");
    const list = st.messages
      .filter((m) => m.roomId === room.id && m.parentId === null)
      .filter((m) => !before || m.createdAt < before)
      .sort((a, b) => a.createdAt.localeCompare(b.createdAt));
    return list.slice(-PAGE);
  });

  r.on("POST", "/api/rooms/:roomId/messages", (ctx) => {
    const st = state();
    const at = inWorkspace(st, ctx);
    const room = conversationFor(st, at, ctx.params.roomId!);
    if (!room.memberIds.includes(at.me.id)) throw new HttpError(403, "You can't post here.");
    const body = text(ctx.body, "body").trim();
    if (!body || body.length > 4000)
      throw new HttpError(400, "A message is 1 to 4,000 characters.");
    const parentId = text(ctx.body, "parentId") || null;
    const parent = parentId
      ? st.messages.find((m) => m.id === parentId && m.roomId === room.id)
      : null;
    if (parentId && !parent) throw new HttpError(404, "That thread isn't here.");
    const message = addMessage(st, room, at.me, body, new Date().toISOString(), parentId);
    if (parent) {
      parent.replyCount += 1;
      parent.lastReplyAt = message.createdAt;
      parent.replyAuthorIds = [
        at.me.id,
        ...parent.replyAuthorIds.filter((id) => id !== at.me.id),
      ].slice(0, 3);
      followOnReply(st, parent, message);
    }
    hub.tell(room, { type: "message.created", message });
    return message;
  });

  r.on("POST", "/api/rooms/:roomId/read", (ctx) => {
    const st = state();
    const at = inWorkspace(st, ctx);
    const room = conversationFor(st, at, ctx.params.roomId!);
    room.reads[at.me.id] = { unread: 0, mentions: 0, lastReadAt: new Date().toISOString() };
    return {};
  });

  r.on("GET", "/api/rooms/:roomId/runs", (ctx) => {
    conversationFor(state(), inWorkspace(state(), ctx), ctx.params.roomId!);
    return [];
  });

  r.on("GET", "/api/messages/:messageId/thread", (ctx) => {
    const st = state();
    const at = inWorkspace(st, ctx);
    const root = st.messages.find((m) => m.id === ctx.params.messageId);
    if (!root) throw new HttpError(404, "That message isn't here.");
    conversationFor(st, at, root.roomId);
    return { root, replies: st.messages.filter((m) => m.parentId === root.id) };
  });

  r.on("GET", "/api/gateways", (ctx) => {
    const st = state();
    const at = inWorkspace(st, ctx);
    return st.gateways.filter((g) => g.workspaceId === at.ws.id).map(gatewayView);
  });

  for (const path of [
    "/api/approvals",
    "/api/permissions",
    "/api/runs/interrupted",
    "/api/knowledge/held",
    "/api/emoji",
  ]) {
    r.on("GET", path, (ctx) => {
      inWorkspace(state(), ctx);
      return [];
    });
  }

  r.on("GET", "/api/todos", (ctx) => {
    inWorkspace(state(), ctx);
    return { todos: [] };
  });

  return r;
}
