// What the server answers about apps, their releases, their records, and the cards they post.

export type Visibility = "room" | "workspace";

export type VersionStatus = "live" | "candidate" | "retired" | "declined" | "withdrawn" | "draft";

export type Env = "live" | "preview";

export interface Version {
  id: string;
  /** Null while it waits to be published. */
  number: number | null;
  status: VersionStatus;
  /** The number of the version it was rolled back to, if it was. */
  restoredFrom?: number | null;
  publishedAt: string | null;
  publishedBy: string | null;
  createdAt: string;
  createdBy: string;
  note: string | null;
  /** How many files it has. */
  files: number;
  /** Bytes. */
  size: number;
}

export interface Grant {
  id: string;
  agentId: string;
  /** Null: until someone stops it. */
  expiresAt: string | null;
  grantedBy: string;
}

export interface ActivityEntry {
  id: string;
  actorId: string;
  text: string;
  at: string;
}

export interface LiveRelease {
  number: number;
  versionId: string;
}

export interface App {
  id: string;
  name: string;
  /** "glyph[:tone]" or an emoji. */
  icon: string;
  description: string;
  /** The conversation it lives in. */
  roomId: string;
  visibility: Visibility;
  canManage: boolean;
  createdBy: string;
  updatedAt: string;
  /** In the viewer's sidebar. */
  pinned: boolean;
  archivedAt: string | null;
  live: LiveRelease | null;
  draftChanged: boolean;
  /** An open publish request. */
  pendingRequestId: string | null;
  hasData: boolean;
  schema: Schema | null;
  draftSchema: Schema | null;
  networkAllow: string[];
  grants: Grant[];
  versions: Version[];
  activity: ActivityEntry[];
}

export interface LaunchAnswer {
  /** The frame's address on the workspace server. */
  url: string;
  env: Env;
}

export interface FrameToken {
  token: string;
  expiresAt: string;
}

export interface MovePreview {
  to: { id: string; label: string };
  gain: { name: string }[];
  lose: { name: string }[];
  /** How many records it keeps. */
  records: number;
  visibilityAfter: Visibility;
  /** How many automations in other rooms read its records and would pause. */
  pausesAutomations: number;
}

export type Standing = "24h" | "always";

export type CardKind = "publish_request" | "published" | "preview";

export interface MoveCard {
  kind: "move" | "archive";
  /** "open", "done", "cancelled", or another (replaced). */
  status: string;
  requesterId: string;
  requestId: string;
  fromLabel: string;
  toLabel: string;
  /** How many people can open it where it goes (a move) or now (an archive). */
  people: number;
  /** How many who can open it now would lose it. */
  lose: number;
  records: number;
  why: string | null;
}

/** `app` of a message. A move or archive card has `move` instead of `card`. */
export interface AppCard {
  card?: CardKind;
  /** "open", "published", "declined", or another (replaced). */
  status?: string;
  appId: string;
  appName: string;
  appIcon: string;
  versionId?: string | null;
  number?: number | null;
  /** First line Markdown, further lines data-change details. */
  note?: string | null;
  externalHosts?: string[];
  decidedBy?: string | null;
  movedTo?: { label: string } | null;
  requestId?: string | null;
  move?: MoveCard;
}

/** What "pellmora:open-app" carries; no `appId` opens the directory. */
export interface AppTarget {
  appId?: string;
  tab?: AppTab;
  draft?: boolean;
  versionId?: string | null;
  record?: { entity: string; id: string } | null;
  /** Any value handed to the app. */
  context?: unknown;
  /** Show beside the conversation. */
  panel?: boolean;
  /** Opened from a conversation's apps. */
  from?: { roomId: string } | null;
}

export type AppTab = "app" | "data" | "versions" | "settings";

// Records and views.

export type FieldType =
  | "text"
  | "long_text"
  | "number"
  | "boolean"
  | "select"
  | "multi_select"
  | "date"
  | "datetime"
  | "person"
  | "url"
  | "json";

export interface Field {
  /** Any other type is shown and edited as text. */
  type: FieldType | (string & {});
  label?: string;
  options?: string[];
  required?: boolean;
}

export interface Entity {
  label?: string;
  titleField?: string;
  /** False: read-only for people. */
  peopleCanEdit?: boolean;
  fields: Record<string, Field>;
}

export interface Schema {
  entities: Record<string, Entity>;
}

export interface AppRecord {
  id: string;
  key?: string | null;
  data: Record<string, unknown>;
  /** How many comments it has. */
  comments: number;
  createdBy: string;
  createdAt: string;
  updatedBy: string;
  updatedAt: string;
}

export type { AppRecord as Record };

export type FilterOp = "eq" | "ne" | "contains" | "gt" | "lt" | "empty" | "not_empty";

export interface Filter {
  field: string;
  op: FilterOp;
  /** Not used by the two emptiness tests. */
  value?: unknown;
}

export type ViewKind = "table" | "board" | "calendar";

export interface SavedView {
  /** Absent until saved. */
  id?: string;
  entity: string;
  name: string;
  kind: ViewKind;
  config: { filter: Filter[]; groupBy?: string | null; dateField?: string | null };
}

export interface DataAnswer {
  views: SavedView[];
  counts: { live: Record<string, number>; preview: Record<string, number> };
}

export interface RecordsQuery {
  env: Env;
  entity: string;
  filter: Filter[];
  /** Left out when empty. */
  search?: string;
  limit: number;
  cursor: string | null;
  sort?: { field: string; dir: "asc" | "desc" }[];
}

export interface RecordsPage {
  records: AppRecord[];
  total: number;
  nextCursor: string | null;
}

export interface RecordComment {
  id: string;
  authorId: string;
  body: string;
  createdAt: string;
}

export interface CommentsAnswer {
  record: AppRecord;
  comments: RecordComment[];
}
