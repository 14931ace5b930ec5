import { randomBytes, scryptSync, timingSafeEqual } from "node:crypto";
import { ALL_FEATURES } from "./features.ts";
import { mentions } from "./mentions.ts";

export interface UserRec {
  id: string;
  name: string;
  email: string;
  salt: string;
  hash: string;
  status: { emoji: string; text: string; expiresAt: string | null } | null;
  /** What they do ("Founder, backend"); empty when not said. */
  title?: string;
  pronouns?: string;
  /** An IANA zone name, or "" when not set. */
  timeZone?: string;
  about?: string;
}

export interface WorkspaceRec {
  id: string;
  name: string;
  logoUrl: string | null;
  features: string[];
  inviteCode: string;
  createdAt: string;
  /** Capabilities set by a test over the defaults (file storage, the delete window…). */
  capabilities?: Record<string, unknown>;
  description?: string;
}

export interface MemberRec {
  id: string;
  workspaceId: string;
  userId: string | null;
  kind: "human" | "agent" | "relay";
  displayName: string;
  handle: string;
  role: string;
  email: string;
  title: string;
  photoUrl: string | null;
  portraitId: string | null;
  pronouns: string;
  timeZone: string;
  /** A few lines about themselves; absent for agents and relays. */
  about?: string;
  status: UserRec["status"];
  hidden: boolean;
  removedAt: string | null;
  joinedAt?: string;
  agent?: Record<string, unknown>;
}

export interface ConversationRec {
  id: string;
  workspaceId: string;
  kind: "room" | "dm" | "agent";
  purpose?: string;
  name?: string;
  topic: string;
  icon: string | null;
  color: string | null;
  private: boolean;
  memberIds: string[];
  observerIds: string[];
  archivedAt: string | null;
  createdBy: string;
  /** Absent for conversations seeded before it was kept. */
  createdAt?: string;
  /** Everyone who joins the workspace joins it. */
  autoJoin?: boolean;
  /** Per member: unread and mention counts, and when they last read. */
  reads: Record<string, { unread: number; mentions: number; lastReadAt: string | null }>;
  /** Per member who chose one: what the conversation notifies them about. */
  notifyBy?: Record<string, "all" | "mentions" | "off">;
  /** Agents brought in, with what they may read. */
  agents?: { memberId: string; visibleFrom: string | null; addedBy: string | null }[];
  /** A relay conversation's relay; null once the relay was deleted. */
  relay?: { id: string; name: string; handle: string; kind: string } | null;
  /** Conversations between agents: kept out of the agents' desktop sessions. */
  background?: boolean;
  /** A room's answering agent. */
  answerAgentId?: string | null;
  /** What every agent working here is told, in Markdown. */
  guideline?: { text: string; updatedBy: string; updatedAt: string } | null;
  /** A person's private chat with an agent (kind "agent"): the agent, and the conversation of
   * the chat that new messages go to (agentChats.ts). */
  agentId?: string;
  currentConversationId?: string;
}

export interface MessageRec {
  id: string;
  roomId: string;
  parentId: string | null;
  kind: string;
  authorMemberId: string | null;
  body: string;
  createdAt: string;
  editedAt: string | null;
  deleted: boolean;
  replyCount: number;
  lastReplyAt: string | null;
  replyAuthorIds: string[];
  pinned: boolean;
  attachments: unknown[];
  filesRemoved: number;
  reactions: { emoji: string; memberIds: string[]; relays?: { id: string; name: string }[] }[];
  /** The rooms the body's "#name" references resolved to when it was stored. */
  rooms: { id: string; name: string }[];
  /** Whether an @room-style word in the body was honoured. */
  roomMention: boolean;
  /** Authorship variants and special contents, present only when they apply. */
  bot?: { id: string; name: string; kind: string };
  standIn?: { forMemberId: string; kind: string };
  formerAuthor?: { handle: string; displayName: string; kind: string };
  observerNote?: boolean;
  postedFor?: { requesterId: string; fromLabel?: string };
  via?: string;
  command?: { name: string };
  ask?: Record<string, unknown>;
  savedFrom?: { roomId: string; messageId: string; roomName: string; authorName: string };
  poll?: Record<string, unknown>;
  blocks?: Record<string, unknown>[];
  blockState?: Record<string, Record<string, unknown>>;
  card?: Record<string, unknown>;
  system?: Record<string, unknown>;
  /** A huddle's card: the huddle as it is now (huddles.ts keeps it current). */
  huddle?: Record<string, unknown>;
  /** A scheduled meeting's card: the meeting as it is now (meetings.ts keeps it current). */
  scheduledHuddle?: Record<string, unknown>;
  /** A voice call's card: the call as it is now (voice.ts keeps it current). */
  voiceCall?: Record<string, unknown>;
  /** Asked on a voice call (in a huddle when it names one). */
  voice?: { callId: string; huddleId?: string };
  /** Posted by an automation's run: the answer's automation and run record. */
  automation?: { id: string; name: string; runRecordId: string };
  /** An app's card: a publish request, a release, a preview, or a move or archive request. */
  app?: Record<string, unknown>;
}

export interface GatewayRec {
  id: string;
  workspaceId: string;
  name: string;
  kind: "computer" | "server";
  ownerMemberId: string;
  online: boolean;
  lastSeenAt: string | null;
  connectedAt: string | null;
  tokenCreatedAt: string | null;
  /** What the record says: the owner's choice, else what the server infers. */
  alwaysOn: boolean;
  /** The owner's choice; null while the server decides. */
  alwaysOnSetting: boolean | null;
  info: Record<string, unknown>;
  /** SHA-256 of the current computer token; the token itself is never kept. */
  tokenHash: string | null;
}

/** A server computer, or a gateway running in a container, is taken to stay on. */
export function inferredAlwaysOn(g: Pick<GatewayRec, "kind" | "info">): boolean {
  return g.kind === "server" || g.info?.install === "container" || g.info?.alwaysOn === true;
}

/** A gateway as the client reads it: no workspace id, no token hash. */
export function gatewayView(g: GatewayRec) {
  const { workspaceId: _w, tokenHash: _t, ...rest } = g;
  return rest;
}

export interface ServerSettings {
  /** What GET /api/server answers as the version; null answers without one (not a Pellmora server). */
  version: string | null;
  /** Whether workspace records carry `serverVersion` (old servers leave it out). */
  versionInWorkspace: boolean;
  name: string;
  mail: boolean;
}

export interface State {
  server: ServerSettings;
  users: UserRec[];
  workspaces: WorkspaceRec[];
  members: MemberRec[];
  conversations: ConversationRec[];
  messages: MessageRec[];
  gateways: GatewayRec[];
  /** Bearer token to user id. */
  sessions: Map<string, string>;
  nextId: number;
}

export const SEED_PASSWORD = "standin-password";
export const SEED_VERSION = "0.6.9";

export function hashPassword(password: string, salt = randomBytes(16).toString("hex")) {
  return { salt, hash: scryptSync(password, salt, 32, { N: 1024 }).toString("hex") };
}

export function passwordMatches(user: UserRec, password: string): boolean {
  const { hash } = hashPassword(password, user.salt);
  return timingSafeEqual(Buffer.from(hash, "hex"), Buffer.from(user.hash, "hex"));
}

/** A member without an account of its own (agents, relays, benchmark people), blanks filled. */
export function memberRecord(
  state: State,
  fields: Pick<MemberRec, "workspaceId" | "kind" | "displayName" | "handle" | "role"> &
    Partial<MemberRec>,
): MemberRec {
  return {
    id: newId(state, "m"),
    userId: null,
    email: "",
    title: "",
    photoUrl: null,
    portraitId: null,
    pronouns: "",
    timeZone: "UTC",
    status: null,
    hidden: false,
    removedAt: null,
    ...fields,
  };
}

export function newId(state: State, prefix: string): string {
  state.nextId += 1;
  return `${prefix}-${state.nextId}`;
}

export function newToken(): string {
  return randomBytes(24).toString("base64url");
}

export function handleFor(state: State, workspaceId: string, name: string): string {
  const base =
    name
      .toLowerCase()
      .normalize("NFKD")
      // Accents come apart as marks: "Tomás" is "tomas", not "toma-s".
      .replace(/\p{M}/gu, "")
      .replace(/[^a-z0-9]+/g, "-")
      .replace(/^-|-$/g, "") || "member";
  let handle = base;
  for (
    let n = 2;
    state.members.some((m) => m.workspaceId === workspaceId && m.handle === handle);
    n++
  ) {
    handle = `${base}-${n}`;
  }
  return handle;
}

const SEED_TIME = Date.parse("2025-01-06T09:00:00.000Z");
const at = (minutes: number) => new Date(SEED_TIME + minutes * 60_000).toISOString();

export function addUser(state: State, name: string, email: string, password: string): UserRec {
  const user: UserRec = {
    id: newId(state, "u"),
    name,
    email: email.toLowerCase(),
    ...hashPassword(password),
    status: null,
  };
  state.users.push(user);
  return user;
}

export function addWorkspace(state: State, name: string, id?: string): WorkspaceRec {
  const ws: WorkspaceRec = {
    id: id ?? newId(state, "w"),
    name,
    logoUrl: null,
    features: [...ALL_FEATURES],
    inviteCode: randomBytes(4)
      .toString("hex")
      .toUpperCase()
      .replace(/^(.{4})/, "$1-"),
    createdAt: new Date().toISOString(),
  };
  state.workspaces.push(ws);
  return ws;
}

export function addHuman(state: State, ws: WorkspaceRec, user: UserRec, role: string): MemberRec {
  const member: MemberRec = {
    id: newId(state, "m"),
    workspaceId: ws.id,
    userId: user.id,
    kind: "human",
    displayName: user.name,
    handle: handleFor(state, ws.id, user.name),
    role,
    email: user.email,
    title: user.title ?? "",
    photoUrl: null,
    portraitId: null,
    pronouns: user.pronouns ?? "",
    timeZone: user.timeZone ?? "UTC",
    about: user.about ?? "",
    status: user.status,
    hidden: false,
    removedAt: null,
    joinedAt: new Date().toISOString(),
  };
  state.members.push(member);
  for (const room of state.conversations) {
    if (
      room.workspaceId === ws.id &&
      room.kind === "room" &&
      !room.private &&
      room.name === "general"
    ) {
      room.memberIds.push(member.id);
    }
  }
  return member;
}

export function addAgent(
  state: State,
  ws: WorkspaceRec,
  name: string,
  owner: MemberRec,
  runtime: string,
  portraitId: string,
): MemberRec {
  const member: MemberRec = memberRecord(state, {
    workspaceId: ws.id,
    kind: "agent",
    displayName: name,
    handle: handleFor(state, ws.id, name),
    role: "agent",
    portraitId,
    agent: {
      ownerMemberId: owner.id,
      ownership: "personal",
      needsOwnerSince: null,
      maintainers: [],
      shareMode: "everyone",
      shares: [],
      gatewayId: null,
      runtime,
      job: "",
      workdir: "",
      permissionMode: "deny",
      accessLevel: "read_only",
      requireApproval: false,
      pausedAt: null,
    },
  });
  state.members.push(member);
  return member;
}

export function addRoom(
  state: State,
  ws: WorkspaceRec,
  name: string,
  members: MemberRec[],
  createdBy: MemberRec,
  isPrivate = false,
): ConversationRec {
  const room: ConversationRec = {
    id: newId(state, "r"),
    workspaceId: ws.id,
    kind: "room",
    name,
    topic: "",
    icon: null,
    color: null,
    private: isPrivate,
    memberIds: members.map((m) => m.id),
    observerIds: [],
    archivedAt: null,
    createdBy: createdBy.id,
    createdAt: new Date(SEED_TIME - 7 * 24 * 3_600_000).toISOString(),
    reads: {},
  };
  state.conversations.push(room);
  return room;
}

export function addDm(state: State, ws: WorkspaceRec, members: MemberRec[]): ConversationRec {
  const dm: ConversationRec = {
    id: newId(state, "d"),
    workspaceId: ws.id,
    kind: "dm",
    topic: "",
    icon: null,
    color: null,
    private: true,
    memberIds: members.map((m) => m.id),
    observerIds: [],
    archivedAt: null,
    createdBy: members[0]?.id ?? "",
    createdAt: new Date(SEED_TIME - 24 * 3_600_000).toISOString(),
    reads: {},
  };
  state.conversations.push(dm);
  return dm;
}

const ROOM_REF = /(?<![A-Za-z0-9_#&/=?])#([A-Za-z0-9][A-Za-z0-9-]{0,39})(?![A-Za-z0-9_-])/g;
const ROOM_WORD = /(?<![A-Za-z0-9_@])@(room|channel|all|everyone|here)(?![A-Za-z0-9_-])/i;

/** The rooms a body's "#name" references name, among those the author may see. */
export function roomsIn(
  state: State,
  workspaceId: string,
  body: string,
  viewerId: string | null,
): { id: string; name: string }[] {
  const found: { id: string; name: string }[] = [];
  for (const match of body.matchAll(ROOM_REF)) {
    const name = match[1]!.toLowerCase();
    if (found.some((r) => r.name === name)) continue;
    const room = state.conversations.find(
      (c) =>
        c.workspaceId === workspaceId &&
        c.kind === "room" &&
        c.name === name &&
        (!c.private || (viewerId !== null && c.memberIds.includes(viewerId))),
    );
    if (room) found.push({ id: room.id, name });
  }
  return found;
}

/** Whether the server honours an @room-style word: @room needs one feature, the others another. */
export function honoursRoomMention(ws: WorkspaceRec | undefined, body: string): boolean {
  const word = ROOM_WORD.exec(body)?.[1]?.toLowerCase();
  if (!word || !ws) return false;
  return ws.features.includes(word === "room" ? "room-mention" : "channel-mention");
}

export function addMessage(
  state: State,
  room: ConversationRec,
  author: MemberRec | null,
  body: string,
  createdAt = new Date().toISOString(),
  parentId: string | null = null,
): MessageRec {
  const ws = state.workspaces.find((w) => w.id === room.workspaceId);
  const message: MessageRec = {
    id: newId(state, "msg"),
    roomId: room.id,
    parentId,
    kind: "message",
    authorMemberId: author?.id ?? null,
    body,
    createdAt,
    editedAt: null,
    deleted: false,
    replyCount: 0,
    lastReplyAt: null,
    replyAuthorIds: [],
    pinned: false,
    attachments: [],
    filesRemoved: 0,
    reactions: [],
    rooms: roomsIn(state, room.workspaceId, body, author?.id ?? null),
    roomMention: honoursRoomMention(ws, body),
  };
  state.messages.push(message);
  for (const memberId of room.memberIds) {
    if (memberId === author?.id) continue;
    const read = (room.reads[memberId] ??= { unread: 0, mentions: 0, lastReadAt: null });
    read.unread += 1;
    const handle = state.members.find((m) => m.id === memberId)?.handle;
    if (handle && mentions(body, handle)) read.mentions += 1;
  }
  return message;
}

/** The seeded team: one server, two workspaces, their people, rooms and a few agents. */
export function seedState(): State {
  const state: State = {
    server: { version: SEED_VERSION, versionInWorkspace: true, name: "Stand-in", mail: false },
    users: [],
    workspaces: [],
    members: [],
    conversations: [],
    messages: [],
    gateways: [],
    sessions: new Map(),
    nextId: 100,
  };
  const mira = addUser(state, "Mira Okafor", "mira@example.com", SEED_PASSWORD);
  const tomas = addUser(state, "Tomás Berg", "tomas@example.com", SEED_PASSWORD);
  const nelka = addUser(state, "Nelka Dev", "nelka@example.com", SEED_PASSWORD);
  // Someone five and a half hours ahead of UTC, with a profile filled in.
  Object.assign(nelka, {
    title: "Product designer",
    pronouns: "she/her",
    timeZone: "Asia/Kolkata",
    about: "Icons, onboarding and the design system. Mornings are best for reviews.",
  });

  const atlas = addWorkspace(state, "Atlas", "w-atlas");
  const aMira = addHuman(state, atlas, mira, "owner");
  const aTomas = addHuman(state, atlas, tomas, "member");
  const aNelka = addHuman(state, atlas, nelka, "member");
  const scout = addAgent(state, atlas, "Scout", aMira, "claude-code", "lynx");
  const quill = addAgent(state, atlas, "Quill", aTomas, "codex", "raven");
  const general = addRoom(state, atlas, "general", [aMira, aTomas, aNelka, scout], aMira);
  general.autoJoin = true;
  const design = addRoom(state, atlas, "design", [aMira, aNelka, quill], aNelka);
  addRoom(state, atlas, "random", [aTomas], aTomas);
  const dm = addDm(state, atlas, [aMira, aTomas]);
  addMessage(state, general, aMira, "Welcome to Atlas! This is where the whole team talks.", at(0));
  addMessage(
    state,
    general,
    aTomas,
    "Morning all. @scout can you summarise yesterday's deploys?",
    at(5),
  );
  addMessage(state, general, scout, "Two deploys went out yesterday, both green.", at(6));
  addMessage(state, design, aNelka, "New icon sketches are in the shared folder.", at(30));
  addMessage(state, dm, aTomas, "Got a minute for the roadmap later?", at(45));
  state.gateways.push({
    id: newId(state, "g"),
    workspaceId: atlas.id,
    name: "Mira's laptop",
    kind: "computer",
    ownerMemberId: aMira.id,
    online: false,
    lastSeenAt: at(-60),
    connectedAt: null,
    tokenCreatedAt: at(-24 * 60),
    alwaysOn: false,
    alwaysOnSetting: null,
    info: { version: "0.6.9", hostname: "mira-laptop", platform: "linux" },
    tokenHash: null,
  });

  const birch = addWorkspace(state, "Birch Studio", "w-birch");
  const bTomas = addHuman(state, birch, tomas, "owner");
  const bMira = addHuman(state, birch, mira, "member");
  const pip = addAgent(state, birch, "Pip", bTomas, "claude-code", "hare");
  const bGeneral = addRoom(state, birch, "general", [bTomas, bMira, pip], bTomas);
  addRoom(state, birch, "launch", [bTomas, bMira], bTomas);
  addMessage(state, bGeneral, bTomas, "Birch Studio is open. Launch plans go in #launch.", at(10));
  return state;
}
