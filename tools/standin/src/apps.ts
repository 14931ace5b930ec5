// Apps: small web pages agents build and keep for a conversation, with a draft, releases and
// records of their own. What is kept of them, who may see and change them, and the cards they
// post in conversations.
//
// Who: an app is seen by the members of its conversation, or by everyone in the workspace when
// its visibility is "workspace"; only the members of its conversation manage it (`canManage`).
// Realtime: "app.changed" / "app.removed" {appId} and "app.records.changed" go to those who see
// the app (those who just lost it get "app.removed").
//
// REST in appsApi.ts (apps) and appsData.ts (records); the frame's test page in appPage.ts;
// controls in appsControl.ts; the showcase's apps in appsSeed.ts.
import { randomBytes } from "node:crypto";
import type { Controls } from "./control.ts";
import { HttpError, type Router } from "./http.ts";
import { nowIso } from "./named.ts";
import type { Realtime } from "./realtime.ts";
import {
  addMessage,
  newId,
  type ConversationRec,
  type MemberRec,
  type MessageRec,
  type State,
} from "./state.ts";
import { appsApi } from "./appsApi.ts";
import { appsDataApi } from "./appsData.ts";
import { appsControl } from "./appsControl.ts";
import { appPageRoutes } from "./appPage.ts";

type Rec = Record<string, unknown>;

export type Env = "live" | "preview";
export const ENVS: readonly Env[] = ["live", "preview"];
export type VersionStatus = "live" | "candidate" | "retired" | "declined" | "withdrawn" | "draft";

export interface FieldDef {
  type: string;
  label?: string;
  options?: string[];
  required?: boolean;
}

export interface EntityDef {
  label?: string;
  titleField?: string;
  peopleCanEdit: boolean;
  fields: Record<string, FieldDef>;
}

export interface Schema {
  entities: Record<string, EntityDef>;
}

export interface VersionRec {
  id: string;
  number: number | null;
  status: VersionStatus;
  /** The number of the release a rollback brought back. */
  restoredFrom: number | null;
  publishedAt: string | null;
  publishedBy: string | null;
  createdAt: string;
  createdBy: string;
  note: string;
  files: number;
  size: number;
  schema: Schema;
  /** The draft revision it was made from: the draft has changed when the live one's differs. */
  fromRev: number;
}

export interface CommentRec {
  id: string;
  authorId: string;
  body: string;
  createdAt: string;
}

export interface RecordRec {
  id: string;
  entity: string;
  key: string | null;
  data: Rec;
  comments: CommentRec[];
  createdBy: string;
  createdAt: string;
  updatedBy: string;
  updatedAt: string;
}

export interface ViewRec {
  id: string;
  entity: string;
  name: string;
  kind: "table" | "board" | "calendar";
  config: Rec;
}

export interface GrantRec {
  id: string;
  agentId: string;
  /** Null: until someone stops it. */
  expiresAt: string | null;
  grantedBy: string;
}

export interface ActivityRec {
  id: string;
  actorId: string;
  text: string;
  at: string;
}

export interface AppRec {
  id: string;
  workspaceId: string;
  roomId: string;
  name: string;
  icon: string;
  description: string;
  visibility: "room" | "workspace";
  createdBy: string;
  createdAt: string;
  updatedAt: string;
  archivedAt: string | null;
  pinnedBy: string[];
  draft: { schema: Schema; files: number; size: number; rev: number };
  networkAllow: string[];
  grants: GrantRec[];
  versions: VersionRec[];
  activity: ActivityRec[];
  records: Record<Env, RecordRec[]>;
  views: ViewRec[];
  /** Automations in other conversations that read its records (they pause on a move). */
  readingAutomations: number;
}

export interface PublishRequestRec {
  id: string;
  appId: string;
  versionId: string;
  agentId: string;
  messageId: string;
  status: "open" | "published" | "declined" | "withdrawn";
  decidedBy: string | null;
}

export interface MoveRequestRec {
  id: string;
  appId: string;
  kind: "move" | "archive";
  agentId: string;
  requesterId: string;
  toRoomId: string | null;
  why: string;
  messageId: string;
  status: "open" | "done" | "cancelled" | "replaced";
}

export interface LaunchRec {
  id: string;
  appId: string;
  env: Env;
  versionId: string | null;
  memberId: string;
}

export interface TokenRec {
  token: string;
  appId: string;
  env: Env;
  memberId: string;
  expiresAt: string;
}

export interface AppsStore {
  apps: AppRec[];
  publishRequests: PublishRequestRec[];
  moveRequests: MoveRequestRec[];
  launches: Map<string, LaunchRec>;
  tokens: Map<string, TokenRec>;
  /** Record updates to refuse next (a failed board move), per app. */
  failUpdates: Map<string, { status: number; error: string; times: number }>;
}

const stores = new WeakMap<State, AppsStore>();

export function appsStore(state: State): AppsStore {
  let s = stores.get(state);
  if (!s) {
    s = {
      apps: [],
      publishRequests: [],
      moveRequests: [],
      launches: new Map(),
      tokens: new Map(),
      failUpdates: new Map(),
    };
    stores.set(state, s);
  }
  return s;
}

export const TOKEN_MINUTES = 15;
export const GLYPHS = [
  "dashboard",
  "checklist",
  "chart",
  "table",
  "calendar",
  "kanban",
  "form",
  "map",
  "money",
  "people",
  "docs",
  "rocket",
  "bug",
  "inbox",
  "clock",
  "sparkle",
] as const;
export const TONES = ["slate", "pine", "plum", "heather", "clay", "ochre", "olive", "stone"];

/** The dashboard template's draft: a list of items with a status, an owner and a due day. */
export function dashboardSchema(): Schema {
  return {
    entities: {
      items: {
        label: "Items",
        titleField: "title",
        peopleCanEdit: true,
        fields: {
          title: { type: "text", label: "Title", required: true },
          status: { type: "select", label: "Status", options: ["To do", "Doing", "Done"] },
          owner: { type: "person", label: "Owner" },
          due: { type: "date", label: "Due" },
        },
      },
    },
  };
}

const hex = (bytes: number) => randomBytes(bytes).toString("hex");

/** "#design", "a private chat", or the names of the others in a direct message. */
export function placeLabel(state: State, room: ConversationRec, viewer?: MemberRec): string {
  if (room.kind === "room") return `#${room.name ?? "room"}`;
  if (room.kind === "agent") return "a private chat";
  const others = room.memberIds
    .filter((id) => id !== viewer?.id)
    .map((id) => state.members.find((m) => m.id === id)?.displayName)
    .filter((n): n is string => !!n);
  return others.join(", ") || "a private conversation";
}

/** The people (not agents) who would see an app in a conversation with a visibility. */
export function peopleSeeing(
  state: State,
  room: ConversationRec,
  visibility: AppRec["visibility"],
): MemberRec[] {
  return state.members.filter(
    (m) =>
      m.workspaceId === room.workspaceId &&
      m.kind === "human" &&
      !m.removedAt &&
      (visibility === "workspace" || room.memberIds.includes(m.id)),
  );
}

/** Sharing with the workspace ends when an app moves out of open rooms. */
export function visibilityAfter(app: AppRec, to: ConversationRec): AppRec["visibility"] {
  return to.kind === "room" && !to.private ? app.visibility : "room";
}

/** What every app card says of its app. */
export const cardBase = (app: AppRec): Rec => ({
  appId: app.id,
  appName: app.name,
  appIcon: app.icon,
});

/** A publish request, release or preview card: what it doesn't say is empty. */
export function releaseCard(fields: Rec): Rec {
  return {
    versionId: null,
    number: null,
    note: "",
    externalHosts: [],
    decidedBy: null,
    movedTo: null,
    requestId: null,
    ...fields,
  };
}

/** The `move` of a move or archive card: where, who gains or loses the app, and why. */
export function moveCard(
  state: State,
  app: AppRec,
  request: Pick<MoveRequestRec, "kind" | "requesterId" | "id" | "why">,
  to: ConversationRec | null,
): Rec {
  const from = state.conversations.find((c) => c.id === app.roomId)!;
  const now = peopleSeeing(state, from, app.visibility);
  const after = to ? peopleSeeing(state, to, visibilityAfter(app, to)) : [];
  const moving = request.kind === "move";
  return {
    kind: request.kind,
    status: "open",
    requesterId: request.requesterId,
    requestId: request.id,
    fromLabel: placeLabel(state, from),
    toLabel: to ? placeLabel(state, to) : null,
    people: moving ? after.length : now.length,
    lose: moving ? now.filter((m) => !after.some((a) => a.id === m.id)).length : 0,
    records: app.records.live.length,
    why: request.why,
  };
}

/** An app with nothing published, no data and no settings yet, as `by` makes it. */
export function newApp(
  state: State,
  room: ConversationRec,
  by: MemberRec,
  at: string,
  fields: Partial<AppRec> = {},
): AppRec {
  return {
    id: newId(state, "app"),
    workspaceId: room.workspaceId,
    roomId: room.id,
    name: "",
    icon: "dashboard",
    description: "",
    visibility: "room",
    createdBy: by.id,
    createdAt: at,
    updatedAt: at,
    archivedAt: null,
    pinnedBy: [],
    draft: { schema: { entities: {} }, files: 1, size: 1_900, rev: 1 },
    networkAllow: [],
    grants: [],
    versions: [],
    activity: [],
    records: { live: [], preview: [] },
    views: [],
    readingAutomations: 0,
    ...fields,
  };
}

export function newRecord(
  state: State,
  entity: string,
  data: Rec,
  by: MemberRec,
  at: string,
  key: string | null = null,
): RecordRec {
  return {
    id: newId(state, "rec"),
    entity,
    key,
    data,
    comments: [],
    createdBy: by.id,
    createdAt: at,
    updatedBy: by.id,
    updatedAt: at,
  };
}

export class AppsStandin {
  constructor(
    private readonly controls: Controls,
    readonly realtime: Realtime,
  ) {}

  get state(): State {
    return this.controls.state;
  }

  get store(): AppsStore {
    return appsStore(this.state);
  }

  member(id: string | null | undefined): MemberRec | undefined {
    return id ? this.state.members.find((m) => m.id === id) : undefined;
  }

  roomOf(app: { roomId: string }): ConversationRec {
    const room = this.state.conversations.find((c) => c.id === app.roomId);
    if (!room) throw new HttpError(404, "Its conversation is gone.");
    return room;
  }

  // ---- Who may do what ----

  canManage(app: AppRec, me: MemberRec): boolean {
    return this.roomOf(app).memberIds.includes(me.id);
  }

  canSee(app: AppRec, me: MemberRec): boolean {
    if (app.workspaceId !== me.workspaceId) return false;
    return app.visibility === "workspace" || this.canManage(app, me);
  }

  /** The draft's data is for the room; others see a preview only while a release waits. */
  mayPreview(app: AppRec, me: MemberRec): boolean {
    return this.canManage(app, me) || !!this.openRequest(app);
  }

  /** The members who see the app, or null for the whole workspace. */
  audience(app: AppRec): string[] | null {
    return app.visibility === "workspace" ? null : [...this.roomOf(app).memberIds];
  }

  label(room: ConversationRec, viewer?: MemberRec): string {
    return placeLabel(this.state, room, viewer);
  }

  peopleSeeing(room: ConversationRec, visibility: AppRec["visibility"]): MemberRec[] {
    return peopleSeeing(this.state, room, visibility);
  }

  // ---- Views ----

  live(app: AppRec): VersionRec | undefined {
    return app.versions.find((v) => v.status === "live");
  }

  openRequest(app: AppRec): PublishRequestRec | undefined {
    return this.store.publishRequests.find((r) => r.appId === app.id && r.status === "open");
  }

  grants(app: AppRec): GrantRec[] {
    const now = Date.now();
    app.grants = app.grants.filter((g) => !g.expiresAt || Date.parse(g.expiresAt) > now);
    return app.grants;
  }

  hasData(app: AppRec): boolean {
    const live = this.live(app);
    return (
      Object.keys(app.draft.schema.entities).length > 0 ||
      (!!live && Object.keys(live.schema.entities).length > 0) ||
      app.records.live.length + app.records.preview.length > 0
    );
  }

  schemaFor(app: AppRec, env: Env): Schema {
    return env === "live" ? (this.live(app)?.schema ?? { entities: {} }) : app.draft.schema;
  }

  versionView(v: VersionRec): Rec {
    const { schema: _s, fromRev: _r, ...rest } = v;
    return rest;
  }

  view(app: AppRec, me: MemberRec): Rec {
    const live = this.live(app);
    const manages = this.canManage(app, me);
    return {
      id: app.id,
      name: app.name,
      icon: app.icon,
      description: app.description,
      roomId: app.roomId,
      visibility: app.visibility,
      canManage: manages,
      createdBy: app.createdBy,
      updatedAt: app.updatedAt,
      pinned: app.pinnedBy.includes(me.id),
      archivedAt: app.archivedAt,
      live: live ? { number: live.number, versionId: live.id } : null,
      draftChanged: !live || live.fromRev !== app.draft.rev,
      pendingRequestId: this.openRequest(app)?.id ?? null,
      hasData: this.hasData(app),
      schema: live?.schema ?? null,
      draftSchema: app.draft.schema,
      networkAllow: [...app.networkAllow],
      grants: this.grants(app).map((g) => ({ ...g })),
      versions: [...app.versions]
        .filter((v) => manages || v.status !== "withdrawn")
        .reverse()
        .map((v) => this.versionView(v)),
      activity: [...app.activity].reverse(),
    };
  }

  // ---- Realtime ----

  private send(app: AppRec, to: string[] | null, event: Rec): void {
    if (to === null) this.realtime.broadcast(app.workspaceId, event);
    else this.realtime.sendTo(app.workspaceId, to, event);
  }

  /** "app.changed" to those who see it; "app.removed" to those who saw it before and don't now. */
  changed(app: AppRec, before: string[] | null = this.audience(app)): void {
    const now = this.audience(app);
    if (now !== null && before === null) {
      const everyone = this.state.members
        .filter((m) => m.workspaceId === app.workspaceId && !now.includes(m.id))
        .map((m) => m.id);
      this.send(app, everyone, { type: "app.removed", appId: app.id });
    } else if (now !== null && before !== null) {
      const lost = before.filter((id) => !now.includes(id));
      if (lost.length) this.send(app, lost, { type: "app.removed", appId: app.id });
    }
    this.send(app, now, { type: "app.changed", appId: app.id });
  }

  recordsChanged(app: AppRec, env: Env, entity: string, ids: string[], change: string): void {
    this.send(app, this.audience(app), {
      type: "app.records.changed",
      appId: app.id,
      env,
      entity,
      ids,
      change,
    });
  }

  // ---- Changes ----

  note(app: AppRec, actorId: string, text: string): void {
    const at = nowIso();
    app.activity.push({ id: newId(this.state, "act"), actorId, text, at });
    app.updatedAt = at;
  }

  create(
    room: ConversationRec,
    by: MemberRec,
    fields: { name: string; icon: string; template: "dashboard" | "blank"; description?: string },
  ): AppRec {
    const at = nowIso();
    const dashboard = fields.template === "dashboard";
    const app = newApp(this.state, room, by, at, {
      name: fields.name,
      icon: fields.icon,
      description: fields.description ?? "",
      draft: {
        schema: dashboard ? dashboardSchema() : { entities: {} },
        files: dashboard ? 6 : 1,
        size: dashboard ? 48_200 : 1_900,
        rev: 1,
      },
    });
    this.store.apps.push(app);
    this.note(app, by.id, "made the draft");
    this.changed(app);
    return app;
  }

  /** An agent (or a test) changes the draft: a new revision, maybe a new schema. */
  editDraft(app: AppRec, change: { schema?: Schema; files?: number; size?: number }): void {
    app.draft = {
      schema: change.schema ?? app.draft.schema,
      files: change.files ?? app.draft.files,
      size: change.size ?? app.draft.size + 1_024,
      rev: app.draft.rev + 1,
    };
    app.updatedAt = nowIso();
  }

  private nextNumber(app: AppRec): number {
    return Math.max(0, ...app.versions.map((v) => v.number ?? 0)) + 1;
  }

  /** A release made from the draft, not yet live. */
  fromDraft(app: AppRec, by: MemberRec, status: VersionStatus, note: string): VersionRec {
    const v: VersionRec = {
      id: newId(this.state, "ver"),
      number: null,
      status,
      restoredFrom: null,
      publishedAt: null,
      publishedBy: null,
      createdAt: nowIso(),
      createdBy: by.id,
      note,
      files: app.draft.files,
      size: app.draft.size,
      schema: structuredClone(app.draft.schema),
      fromRev: app.draft.rev,
    };
    app.versions.push(v);
    return v;
  }

  /** Makes a release live: it gets the next number; the one live before retires. */
  goLive(app: AppRec, v: VersionRec, by: MemberRec): void {
    const before = this.live(app);
    if (before) before.status = "retired";
    Object.assign(v, {
      status: "live",
      number: v.number ?? this.nextNumber(app),
      publishedAt: nowIso(),
      publishedBy: by.id,
    });
  }

  /** Open publish requests lose their place to a newer release: their candidates are replaced. */
  withdrawRequests(app: AppRec): void {
    for (const r of this.store.publishRequests) {
      if (r.appId !== app.id || r.status !== "open") continue;
      r.status = "withdrawn";
      const v = app.versions.find((x) => x.id === r.versionId);
      if (v && v.status === "candidate") v.status = "withdrawn";
      this.updateCard(r.messageId, { status: "withdrawn" });
    }
  }

  publishDraft(app: AppRec, by: MemberRec, note: string): VersionRec {
    this.withdrawRequests(app);
    const v = this.fromDraft(app, by, "draft", note);
    this.goLive(app, v, by);
    this.note(app, by.id, `published v${v.number}`);
    this.changed(app);
    return v;
  }

  rollback(app: AppRec, to: VersionRec, by: MemberRec): VersionRec {
    const v: VersionRec = {
      ...structuredClone(to),
      id: newId(this.state, "ver"),
      number: null,
      status: "draft",
      restoredFrom: to.number,
      createdAt: nowIso(),
      createdBy: by.id,
    };
    app.versions.push(v);
    this.goLive(app, v, by);
    this.note(app, by.id, `rolled back to v${to.number}`);
    this.changed(app);
    return v;
  }

  decide(r: PublishRequestRec, app: AppRec, by: MemberRec, publish: boolean): void {
    const v = app.versions.find((x) => x.id === r.versionId);
    if (!v) throw new HttpError(404, "That version is gone.");
    r.decidedBy = by.id;
    if (publish) {
      this.goLive(app, v, by);
      r.status = "published";
      this.updateCard(r.messageId, { status: "published", number: v.number, decidedBy: by.id });
      this.note(app, by.id, `published v${v.number}`);
    } else {
      v.status = "declined";
      r.status = "declined";
      this.updateCard(r.messageId, { status: "declined", decidedBy: by.id });
      this.note(app, by.id, "declined a new version");
    }
    this.changed(app);
  }

  grant(app: AppRec, agent: MemberRec, standing: "24h" | "always", by: MemberRec): void {
    app.grants = app.grants.filter((g) => g.agentId !== agent.id);
    app.grants.push({
      id: newId(this.state, "grant"),
      agentId: agent.id,
      expiresAt: standing === "24h" ? new Date(Date.now() + 86_400_000).toISOString() : null,
      grantedBy: by.id,
    });
    this.note(
      app,
      by.id,
      `let @${agent.handle} publish without asking${standing === "24h" ? " for 24 hours" : ""}`,
    );
  }

  hasGrant(app: AppRec, agentId: string): boolean {
    return this.grants(app).some((g) => g.agentId === agentId);
  }

  /** Moves an app: who sees it changes, open move requests are replaced, cards say where. */
  move(app: AppRec, to: ConversationRec, by: MemberRec): void {
    const before = this.audience(app);
    const from = this.roomOf(app);
    app.roomId = to.id;
    if (to.kind !== "room" || to.private) app.visibility = "room";
    for (const r of this.store.moveRequests) {
      if (r.appId === app.id && r.status === "open") {
        r.status = "replaced";
        this.updateMoveCard(r);
      }
    }
    this.note(app, by.id, `moved it from ${this.label(from)} to ${this.label(to)}`);
    this.refreshCards(app, { movedTo: { label: this.label(to) } });
    this.changed(app, before);
  }

  archive(app: AppRec, by: MemberRec): void {
    app.archivedAt = nowIso();
    for (const r of this.store.moveRequests) {
      if (r.appId === app.id && r.status === "open" && r.kind === "archive") {
        r.status = "done";
        this.updateMoveCard(r);
      }
    }
    this.note(app, by.id, "archived it");
    this.changed(app);
  }

  restore(app: AppRec, by: MemberRec): void {
    app.archivedAt = null;
    this.note(app, by.id, "restored it");
    this.changed(app);
  }

  // ---- Frames ----

  launch(app: AppRec, me: MemberRec, env: Env, versionId: string | null): LaunchRec {
    const l: LaunchRec = { id: hex(16), appId: app.id, env, versionId, memberId: me.id };
    this.store.launches.set(l.id, l);
    return l;
  }

  token(app: AppRec, me: MemberRec, env: Env): TokenRec {
    const t: TokenRec = {
      token: hex(24),
      appId: app.id,
      env,
      memberId: me.id,
      expiresAt: new Date(Date.now() + TOKEN_MINUTES * 60_000).toISOString(),
    };
    this.store.tokens.set(t.token, t);
    return t;
  }

  // ---- Cards ----

  /** A message of `author` in the app's conversation carrying an app card. */
  postCard(app: AppRec, author: MemberRec, body: string, card: Rec, at?: string): MessageRec {
    const room = this.roomOf(app);
    const m = addMessage(this.state, room, author, body, at);
    m.app = { ...cardBase(app), ...card };
    this.realtime.tell(room, { type: "message.created", message: m });
    return m;
  }

  updateCard(messageId: string, fields: Rec): void {
    const m = this.state.messages.find((x) => x.id === messageId);
    if (!m?.app) return;
    m.app = { ...m.app, ...fields };
    const room = this.state.conversations.find((c) => c.id === m.roomId);
    if (room) this.realtime.tell(room, { type: "message.updated", message: m });
  }

  /** Every card of the app takes its current name and icon (and `extra`). */
  refreshCards(app: AppRec, extra: Rec = {}): void {
    for (const m of this.state.messages) {
      if (m.app?.appId !== app.id) continue;
      this.updateCard(m.id, { ...cardBase(app), ...(m.app.move ? {} : extra) });
    }
  }

  updateMoveCard(r: MoveRequestRec): void {
    const m = this.state.messages.find((x) => x.id === r.messageId);
    if (!m?.app) return;
    this.updateCard(r.messageId, { move: { ...(m.app.move as Rec), status: r.status } });
  }

  /** An agent asks to publish the draft; with a standing grant it publishes at once. */
  askToPublish(
    app: AppRec,
    agent: MemberRec,
    note: string,
    externalHosts: string[],
    at?: string,
  ): { request: PublishRequestRec | null; message: MessageRec; version: VersionRec } {
    this.withdrawRequests(app);
    if (this.hasGrant(app, agent.id)) {
      const v = this.fromDraft(app, agent, "draft", note);
      this.goLive(app, v, agent);
      this.note(app, agent.id, `published v${v.number}`);
      const message = this.postCard(
        app,
        agent,
        `Published v${v.number} of ${app.name}.`,
        releaseCard({
          card: "published",
          status: "published",
          versionId: v.id,
          number: v.number,
          note,
          externalHosts,
        }),
        at,
      );
      this.changed(app);
      return { request: null, message, version: v };
    }
    const v = this.fromDraft(app, agent, "candidate", note);
    const id = newId(this.state, "apr");
    const message = this.postCard(
      app,
      agent,
      `Asks to publish a new version of ${app.name}.`,
      releaseCard({
        card: "publish_request",
        status: "open",
        versionId: v.id,
        note,
        externalHosts,
        requestId: id,
      }),
      at,
    );
    const request: PublishRequestRec = {
      id,
      appId: app.id,
      versionId: v.id,
      agentId: agent.id,
      messageId: message.id,
      status: "open",
      decidedBy: null,
    };
    this.store.publishRequests.push(request);
    this.note(app, agent.id, "asked to publish a new version");
    this.changed(app);
    return { request, message, version: v };
  }

  /** An agent asks, for a person, to move the app or to archive it. */
  askToMove(
    app: AppRec,
    agent: MemberRec,
    requester: MemberRec,
    kind: "move" | "archive",
    to: ConversationRec | null,
    why: string,
    at?: string,
  ): { request: MoveRequestRec; message: MessageRec } {
    for (const r of this.store.moveRequests) {
      if (r.appId === app.id && r.status === "open") {
        r.status = "replaced";
        this.updateMoveCard(r);
      }
    }
    const id = newId(this.state, "amr");
    const move = moveCard(this.state, app, { kind, requesterId: requester.id, id, why }, to);
    const body =
      kind === "move"
        ? `Asks to move ${app.name} to ${to ? this.label(to) : "another conversation"}.`
        : `Asks to archive ${app.name}.`;
    const message = this.postCard(app, agent, body, { move }, at);
    const request: MoveRequestRec = {
      id,
      appId: app.id,
      kind,
      agentId: agent.id,
      requesterId: requester.id,
      toRoomId: to?.id ?? null,
      why,
      messageId: message.id,
      status: "open",
    };
    this.store.moveRequests.push(request);
    return { request, message };
  }

  visibilityAfter(app: AppRec, to: ConversationRec): AppRec["visibility"] {
    return visibilityAfter(app, to);
  }

  api(below: Router): Router {
    return appPageRoutes(this, appsDataApi(this, appsApi(this, below)));
  }

  control(below: Router): Router {
    return appsControl(this, below);
  }
}
