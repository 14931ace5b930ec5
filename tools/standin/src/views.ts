// What the server answers: records as the client reads them.
import type { ConversationRec, MemberRec, State, UserRec, WorkspaceRec } from "./state.ts";

export function userView(user: UserRec) {
  return {
    id: user.id,
    name: user.name,
    email: user.email,
    title: user.title ?? "",
    pronouns: user.pronouns ?? "",
    timeZone: user.timeZone ?? "",
    about: user.about ?? "",
    status: user.status,
  };
}

/** A person's stand-in (premade job "stand_in"): only that person may know it exists. */
export function isStandIn(m: MemberRec | undefined): boolean {
  return m?.kind === "agent" && m.agent?.job === "stand_in";
}

/** Whether a viewer may see a member at all: everyone, but for another person's stand-in. */
export function seenBy(m: MemberRec, viewerId: string): boolean {
  return !isStandIn(m) || m.agent?.ownerMemberId === viewerId;
}

export function memberView(m: MemberRec) {
  const { workspaceId: _w, userId: _u, ...rest } = m;
  return rest;
}

export function capabilities(state: State, ws: WorkspaceRec) {
  return {
    features: [...ws.features],
    files: false,
    mail: state.server.mail,
    maxUploadBytes: 0,
    transcription: "off",
    voice: false,
    huddles: false,
    publicLinks: false,
    messageDeleteMinutes: 15,
    huddleLinkGuests: false,
    ...ws.capabilities,
  };
}

export function workspaceView(state: State, ws: WorkspaceRec) {
  return {
    id: ws.id,
    name: ws.name,
    description: ws.description ?? "",
    logoUrl: ws.logoUrl,
    inviteCode: ws.inviteCode,
    ...(state.server.versionInWorkspace && state.server.version
      ? { serverVersion: state.server.version }
      : {}),
    capabilities: capabilities(state, ws),
  };
}

export function memberOf(state: State, ws: WorkspaceRec, user: UserRec): MemberRec | undefined {
  return state.members.find(
    (m) => m.workspaceId === ws.id && m.userId === user.id && m.removedAt === null,
  );
}

export function workspacesOf(state: State, user: UserRec): WorkspaceRec[] {
  return state.workspaces.filter((ws) => memberOf(state, ws, user));
}

/** Pins of a conversation: pinned messages that weren't deleted. */
export function pinnedIn(state: State, conversationId: string) {
  return state.messages.filter((m) => m.roomId === conversationId && m.pinned && !m.deleted);
}

/**
 * A conversation as one viewer sees it: their counts, their notification choice and the pin
 * count. Rooms notify about mentions until the viewer chooses; other conversations about all.
 */
export function conversationView(state: State, c: ConversationRec, viewer: MemberRec) {
  const { workspaceId: _w, reads, notifyBy, ...rest } = c;
  const read = reads[viewer.id] ?? { unread: 0, mentions: 0, lastReadAt: null };
  const chosen = notifyBy?.[viewer.id];
  const room = c.kind === "room";
  return {
    ...rest,
    ...(room ? { icon: c.icon ?? "hash", autoJoin: c.autoJoin === true } : {}),
    createdAt: c.createdAt ?? null,
    agents: c.agents ?? [],
    canPost: !c.observerIds.includes(viewer.id),
    unread: read.unread,
    mentions: read.mentions,
    lastReadAt: read.lastReadAt,
    notify: chosen ?? (room ? "mentions" : "all"),
    notifyChosen: chosen !== undefined,
    pinCount: pinnedIn(state, c.id).length,
  };
}

export function visibleConversations(state: State, viewer: MemberRec): ConversationRec[] {
  return state.conversations.filter(
    (c) =>
      c.workspaceId === viewer.workspaceId &&
      (c.memberIds.includes(viewer.id) || c.observerIds.includes(viewer.id)),
  );
}

export function summaryView(state: State, ws: WorkspaceRec, user: UserRec) {
  const viewer = memberOf(state, ws, user);
  let unread = 0;
  let mentions = 0;
  if (viewer) {
    for (const c of visibleConversations(state, viewer)) {
      unread += c.reads[viewer.id]?.unread ?? 0;
      mentions += c.reads[viewer.id]?.mentions ?? 0;
    }
  }
  return { id: ws.id, name: ws.name, logoUrl: ws.logoUrl, unread, mentions };
}

/** GET /api/me for a user, in the workspace asked for (else their first). */
export function meView(state: State, user: UserRec, ws: WorkspaceRec | null) {
  const member = ws ? (memberOf(state, ws, user) ?? null) : null;
  return {
    user: userView(user),
    workspace: ws ? workspaceView(state, ws) : null,
    workspaces: workspacesOf(state, user).map((w) => summaryView(state, w, user)),
    member: member ? memberView(member) : null,
  };
}
