// Records the client reads from a Pellmora server. Fields not named here are ignored.

export type Json = Record<string, unknown>;

export interface ServerInfo {
  version?: string;
  name?: string;
  mail?: boolean;
  [key: string]: unknown;
}

export interface UserStatus {
  emoji?: string | null;
  text?: string | null;
  expiresAt?: string | null;
  [key: string]: unknown;
}

export interface User {
  id: string;
  name: string;
  email: string;
  status?: UserStatus | null;
}

export interface Capabilities {
  features?: string[];
  files?: boolean;
  mail?: boolean;
  /** 0 means no stated limit. */
  maxUploadBytes?: number;
  /** The server's transcription service, "off" when none. */
  transcription?: string;
  voice?: boolean;
  huddles?: boolean;
  publicLinks?: boolean;
  messageDeleteMinutes?: number;
  huddleLinkGuests?: boolean;
}

export interface Workspace {
  id: string;
  name: string;
  logoUrl?: string | null;
  /** Absent on old servers. */
  serverVersion?: string;
  capabilities?: Capabilities;
  [key: string]: unknown;
}

export interface WorkspaceSummary {
  id: string;
  name: string;
  logoUrl?: string | null;
  unread?: number;
  mentions?: number;
  [key: string]: unknown;
}

export interface AgentInfo {
  ownerMemberId?: string | null;
  ownership?: string;
  gatewayId?: string | null;
  runtime?: string;
  [key: string]: unknown;
}

export interface Member {
  id: string;
  kind: "human" | "agent" | "relay";
  displayName: string;
  handle?: string;
  /** "owner" for workspace owners. */
  role?: string;
  email?: string;
  title?: string;
  photoUrl?: string | null;
  portraitId?: string | null;
  status?: UserStatus | null;
  hidden?: boolean;
  removedAt?: string | null;
  agent?: AgentInfo;
  [key: string]: unknown;
}

export interface Me {
  /** Absent when the token no longer names a user. */
  user?: User;
  workspace: Workspace | null;
  workspaces: WorkspaceSummary[];
  member: Member | null;
}

export interface AuthReply {
  token: string;
  me: Me;
}

export interface Conversation {
  id: string;
  kind: "room" | "dm" | "agent";
  purpose?: string;
  name?: string;
  private?: boolean;
  memberIds?: string[];
  observerIds?: string[];
  canPost?: boolean;
  unread?: number;
  mentions?: number;
  notify?: "all" | "mentions" | "off";
  lastReadAt?: string | null;
  archivedAt?: string | null;
  [key: string]: unknown;
}

export interface Message {
  id: string;
  roomId: string;
  parentId: string | null;
  kind: string;
  authorMemberId: string | null;
  body: string;
  createdAt: string;
  [key: string]: unknown;
}

export interface Run {
  id: string;
  agentMemberId: string;
  status: string;
  roomId?: string;
  [key: string]: unknown;
}

export interface Gateway {
  id: string;
  name: string;
  kind?: string;
  ownerMemberId?: string;
  online?: boolean;
  lastSeenAt?: string | null;
  alwaysOn?: boolean;
  [key: string]: unknown;
}

export interface Todo {
  id: string;
  title: string;
  status: "open" | "done";
  [key: string]: unknown;
}
