// REST under /api/, speaking what the desktop client sends and reads.
import { HttpError, RawReply, Router, field, text, type Ctx } from "./http.ts";
import { serverAddress } from "./messages.ts";
import { PHOTO_MAX_BYTES } from "./people.ts";
import { readUpload } from "./uploads.ts";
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
  capabilities,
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

/** A person (not an agent or relay) still in the workspace. */
function personIn(state: State, at: InWorkspace, id: string): MemberRec {
  const member = state.members.find(
    (m) => m.id === id && m.workspaceId === at.ws.id && m.kind === "human" && !m.removedAt,
  );
  if (!member) throw new HttpError(404, "That person isn't in this workspace.");
  return member;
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
const WORKSPACE_NAME_MAX = 80;
const DESCRIPTION_MAX = 280;
const PICTURE_TYPES = ["image/png", "image/jpeg", "image/webp", "image/gif"];

interface Logo {
  contentType: string;
  data: Buffer;
}

// Uploaded logos, per state: a reset forgets them with everything else.
const logos = new WeakMap<State, Map<string, Logo>>();
function logosOf(state: State): Map<string, Logo> {
  let found = logos.get(state);
  if (!found) logos.set(state, (found = new Map()));
  return found;
}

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

  const announceWorkspace = (st: State, ws: WorkspaceRec) => {
    const view = workspaceView(st, ws);
    hub.broadcast(ws.id, { type: "workspace.updated", workspace: view });
    return view;
  };

  // The profile: a name (1 to 80 characters) and a description (up to 280), each optional.
  r.on("PATCH", "/api/workspace", (ctx) => {
    const st = state();
    const at = inWorkspace(st, ctx);
    requireOwner(at);
    const name = field(ctx.body, "name");
    const description = field(ctx.body, "description");
    if (name !== undefined) {
      const trimmed = typeof name === "string" ? name.trim() : "";
      if (!trimmed) throw new HttpError(400, "Give the workspace a name.");
      if (trimmed.length > WORKSPACE_NAME_MAX)
        throw new HttpError(400, "A workspace name is at most 80 characters.");
      at.ws.name = trimmed;
    }
    if (description !== undefined) {
      const trimmed = typeof description === "string" ? description.trim() : "";
      if (trimmed.length > DESCRIPTION_MAX)
        throw new HttpError(400, "A description is at most 280 characters.");
      at.ws.description = trimmed;
    }
    return announceWorkspace(st, at.ws);
  });

  const uploadLogo = async (ctx: Ctx) => {
    const st = state();
    let at;
    try {
      at = inWorkspace(st, ctx);
      requireOwner(at);
    } catch (error) {
      ctx.req.resume();
      throw error;
    }
    const form = await readUpload(st, at.ws.id, ctx.req, 1, PHOTO_MAX_BYTES);
    if (capabilities(st, at.ws).files !== true) {
      throw new HttpError(400, "Logos need the workspace's file storage, which isn't on.");
    }
    const file = form.file("file");
    if (!file || file.data.length === 0) throw new HttpError(400, "Choose a picture.");
    const type = file.contentType.toLowerCase();
    if (!PICTURE_TYPES.includes(type)) throw new HttpError(400, "Use a PNG, JPEG, WebP or GIF.");
    logosOf(st).set(at.ws.id, { contentType: type, data: file.data });
    at.ws.logoUrl = `${serverAddress(ctx)}/api/workspaces/${at.ws.id}/logo?v=${st.nextId++}`;
    return announceWorkspace(st, at.ws);
  };
  r.on("PUT", "/api/workspace/logo", uploadLogo, { ownBody: true });
  r.on("POST", "/api/workspace/logo", uploadLogo, { ownBody: true });

  r.on("DELETE", "/api/workspace/logo", (ctx) => {
    const st = state();
    const at = inWorkspace(st, ctx);
    requireOwner(at);
    logosOf(st).delete(at.ws.id);
    at.ws.logoUrl = null;
    return announceWorkspace(st, at.ws);
  });

  // Open like photos: image tags can't send a token.
  r.on("GET", "/api/workspaces/:workspaceId/logo", (ctx) => {
    const logo = logosOf(state()).get(ctx.params.workspaceId!);
    if (!logo) throw new HttpError(404, "No logo here.");
    return new RawReply(logo.contentType, logo.data, { "X-Content-Type-Options": "nosniff" });
  });

  // Owners only; the onboarding layer above makes the new code and keeps who made it.
  r.on("POST", "/api/workspace/invite-code", (ctx) => {
    const st = state();
    const at = inWorkspace(st, ctx);
    requireOwner(at);
    return announceWorkspace(st, at.ws);
  });

  r.on("PATCH", "/api/members/:memberId/role", (ctx) => {
    const st = state();
    const at = inWorkspace(st, ctx);
    requireOwner(at);
    const role = text(ctx.body, "role");
    if (role !== "owner" && role !== "member") {
      throw new HttpError(400, 'A role is "owner" or "member".');
    }
    const member = personIn(st, at, ctx.params.memberId!);
    if (role === "member" && member.role === "owner") {
      const owners = st.members.filter(
        (m) => m.workspaceId === at.ws.id && m.role === "owner" && m.removedAt === null,
      );
      if (owners.length <= 1) throw new HttpError(400, "A workspace needs at least one owner.");
    }
    member.role = role;
    const view = memberView(member);
    hub.broadcast(at.ws.id, { type: "member.updated", member: view });
    return view;
  });

  // Removing a person: they leave every conversation, their sessions here end with their
  // membership, and the agents they own pause until someone takes each over.
  r.on("DELETE", "/api/workspace/members/:memberId", (ctx) => {
    const st = state();
    const at = inWorkspace(st, ctx);
    requireOwner(at);
    const member = personIn(st, at, ctx.params.memberId!);
    if (member.id === at.me.id) throw new HttpError(400, "You can't remove yourself.");
    const now = new Date().toISOString();
    member.removedAt = now;
    for (const c of st.conversations) {
      if (c.workspaceId !== at.ws.id) continue;
      c.memberIds = c.memberIds.filter((id) => id !== member.id);
      c.observerIds = c.observerIds.filter((id) => id !== member.id);
    }
    let agentsWaiting = 0;
    for (const agent of st.members) {
      if (agent.kind !== "agent" || agent.workspaceId !== at.ws.id || agent.removedAt) continue;
      if (agent.agent?.ownerMemberId !== member.id) continue;
      agent.agent = { ...agent.agent, pausedAt: agent.agent.pausedAt ?? now };
      agentsWaiting += 1;
      hub.broadcast(at.ws.id, { type: "member.updated", member: memberView(agent) });
    }
    hub.broadcast(at.ws.id, { type: "member.removed", memberId: member.id });
    return { agentsWaiting };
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
