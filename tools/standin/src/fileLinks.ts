// Public links, for a file version or a thread: making them, an agent's requests and their
// approval, new addresses, revoking, the public addresses themselves, and the workspace's
// public-link settings (on or off, default days, revoke all, recent activity).
import { randomBytes } from "node:crypto";
import type { Controls } from "./control.ts";
import { HttpError, Layered, RawReply, field, type Ctx, type Router } from "./http.ts";
import {
  addFileEvent,
  addWorkspaceEvent,
  canOpen,
  canShare,
  currentVersion,
  fileExtras,
  filesOf,
  homeOf,
  isPrivatePlace,
  now,
  openableFile,
  versionsOf,
  type StoredFile,
  type VersionRec,
} from "./fileStore.ts";
import { serverAddress } from "./messages.ts";
import type { Realtime } from "./realtime.ts";
import { roomNamed } from "./named.ts";
import { postSystem, updateSystem } from "./systemMessages.ts";
import { conversationFor, inWorkspace, type InWorkspace } from "./rest.ts";
import { newId, type ConversationRec, type MemberRec, type State } from "./state.ts";
import { capabilities, workspaceView } from "./views.ts";

export const LINK_DAYS_MAX = 366;
const DAY_MS = 86_400_000;

export interface LinkRec {
  id: string;
  workspaceId: string;
  kind: "file" | "thread";
  /** Thread links: the thread's first message. */
  rootId: string | null;
  /** File links: the file and its version. */
  fileId: string | null;
  version: number | null;
  roomId: string;
  name: string;
  token: string;
  messageIds: string[];
  fileIds: string[];
  expiresAt: string | null;
  revokedAt: string | null;
  /** Whoever made it, or the agent that asked for it. */
  createdBy: string;
  createdAt: string;
  views: number;
  /** An agent's request waits; a declined one stays on record. */
  state: "pending" | "active" | "declined";
  /** Who decided or revoked it, when known: the link request card names them. */
  approvedBy: string | null;
  declinedBy: string | null;
  revokedBy: string | null;
  allowDownload: boolean;
  requestedByAgent: boolean;
  requestedDays: number | null;
  requestReason: string | null;
}

const linksByState = new WeakMap<State, LinkRec[]>();

export function linksOf(state: State): LinkRec[] {
  let links = linksByState.get(state);
  if (!links) {
    links = [];
    linksByState.set(state, links);
  }
  return links;
}

export type LinkStatus = "pending" | "active" | "expired" | "declined" | "revoked";

export function statusOf(link: LinkRec): LinkStatus {
  if (link.revokedAt) return "revoked";
  if (link.state === "declined") return "declined";
  if (link.state === "pending") return "pending";
  if (link.expiresAt && Date.parse(link.expiresAt) <= Date.now()) return "expired";
  return "active";
}

const linksOn = (state: State, workspaceId: string) => {
  const ws = state.workspaces.find((w) => w.id === workspaceId);
  return !!ws && capabilities(state, ws).publicLinks === true;
};

/** The file version a link shows, when it still has bytes. */
function linkedVersion(state: State, link: LinkRec) {
  const f = filesOf(state).find((x) => x.id === link.fileId);
  const v = f && versionsOf(f).find((x) => x.number === link.version);
  return { f, v: v && !v.purged ? v : undefined };
}

/** Whether the public address answers: active, links on, and (files) the version kept. */
function works(state: State, link: LinkRec): boolean {
  if (statusOf(link) !== "active" || !linksOn(state, link.workspaceId)) return false;
  if (!fileExtras(state).signingKey) return false;
  return link.kind === "thread" || !!linkedVersion(state, link).v;
}

/** Working links of a file (active or waiting), as its record counts them. */
export function workingLinks(state: State, fileId: string): number {
  return linksOf(state).filter(
    (l) => l.fileId === fileId && ["active", "pending"].includes(statusOf(l)),
  ).length;
}

function mayDecide(state: State, link: LinkRec, me: MemberRec): boolean {
  if (statusOf(link) !== "pending") return false;
  if (me.role === "owner") return true;
  const agent = state.members.find((m) => m.id === link.createdBy);
  if (agent?.agent?.ownerMemberId === me.id) return true;
  const f = filesOf(state).find((x) => x.id === link.fileId);
  return f?.uploadedBy === me.id;
}

function mayManage(link: LinkRec, me: MemberRec): boolean {
  return (
    statusOf(link) === "active" &&
    (link.createdBy === me.id || link.approvedBy === me.id || me.role === "owner")
  );
}

export function linkView(state: State, link: LinkRec, me: MemberRec, base: string) {
  const status = statusOf(link);
  const paused = status === "active" && !linksOn(state, link.workspaceId);
  const sourceDeleted =
    link.kind === "file"
      ? !filesOf(state).some((f) => f.id === link.fileId)
      : !state.messages.some((m) => m.id === link.rootId && !m.deleted);
  return {
    id: link.id,
    kind: link.kind,
    name: link.name,
    fileId: link.fileId,
    messageId: link.rootId,
    status,
    paused,
    version: link.version,
    messageCount: link.messageIds.length,
    fileCount: link.fileIds.length,
    allowDownload: link.allowDownload,
    views: link.views,
    expiresAt: link.expiresAt,
    revokedAt: link.revokedAt,
    createdBy: link.createdBy,
    approvedBy: link.approvedBy,
    declinedBy: link.declinedBy,
    revokedBy: link.revokedBy,
    requestedByAgent: link.requestedByAgent,
    requestedDays: link.requestedDays,
    requestReason: link.requestReason,
    url: works(state, link) ? `${base}/api/public/${link.token}` : null,
    sourceDeleted,
    canDecide: mayDecide(state, link, me),
    canManage: mayManage(link, me),
  };
}

/** An end time sent by the client: in the future, at most a year ahead. */
export function expiryFrom(value: unknown): string {
  const expires = Date.parse(String(value ?? ""));
  if (!Number.isFinite(expires) || expires <= Date.now()) {
    throw new HttpError(400, "Pick an end date that hasn't passed yet.");
  }
  if (expires > Date.now() + LINK_DAYS_MAX * DAY_MS) {
    throw new HttpError(400, "A link lasts a year at most.");
  }
  return new Date(expires).toISOString();
}

export function placeName(room: ConversationRec | undefined): string {
  if (!room) return "a conversation";
  if (room.kind === "room") return `#${room.name}`;
  return room.kind === "agent" ? "an agent chat" : "a direct message";
}

/** Links can be made here now: turned on and signed. */
export function needLinks(state: State, at: InWorkspace): void {
  if (capabilities(state, at.ws).publicLinks !== true) {
    throw new HttpError(403, "Public links are off in this workspace.");
  }
  if (!fileExtras(state).signingKey) {
    throw new HttpError(
      409,
      "Public links are signed with the server's PELLMORA_SECRET_KEY. Set it on the server to use them.",
    );
  }
}

export function newLink(
  fields: Omit<LinkRec, "token" | "views" | "revokedAt" | "createdAt" | "declinedBy" | "revokedBy">,
) {
  return {
    ...fields,
    token: randomBytes(18).toString("base64url"),
    views: 0,
    revokedAt: null,
    declinedBy: null,
    revokedBy: null,
    createdAt: now(),
  } satisfies LinkRec;
}

/** A new link to one version of a file. */
function fileLink(
  state: State,
  f: StoredFile,
  v: VersionRec,
  fields: Pick<
    LinkRec,
    | "expiresAt"
    | "createdBy"
    | "state"
    | "allowDownload"
    | "requestedByAgent"
    | "requestedDays"
    | "requestReason"
  >,
): LinkRec {
  return newLink({
    ...fields,
    id: newId(state, "link"),
    workspaceId: f.workspaceId,
    kind: "file",
    rootId: null,
    fileId: f.id,
    version: v.number,
    roomId: f.roomIds[0]!,
    name: v.name,
    messageIds: [],
    fileIds: [f.id],
    approvedBy: null,
  });
}

/** Kinds shown under "Recent file activity". */
const ACTIVITY = new Set([
  "file_deleted",
  "file_purged",
  "version_deleted",
  "version_purged",
  "link_created",
  "link_approved",
  "link_requested",
  "link_declined",
  "link_revoked",
  "link_regenerated",
]);
const ACTIVITY_MAX = 30;

export class FileLinksStandin {
  constructor(
    private readonly controls: Controls,
    private readonly realtime: Realtime,
  ) {}

  private get state(): State {
    return this.controls.state;
  }

  /** Tells the readers of a link's conversation that its links changed. */
  changed(link: LinkRec): void {
    // The request's card in its conversation loads the link again when its status changes.
    const asked = this.state.messages.find(
      (m) =>
        m.kind === "system" &&
        m.system?.event === "public_link_request" &&
        m.system.linkId === link.id,
    );
    if (asked && asked.system!.linkStatus !== statusOf(link)) {
      updateSystem(this.state, this.realtime, asked.id, { linkStatus: statusOf(link) });
    }
    const room = this.state.conversations.find((c) => c.id === link.roomId);
    if (!room) return;
    this.realtime.tell(room, {
      type: "links.changed",
      fileId: link.fileId,
      ...(link.rootId ? { messageId: link.rootId } : {}),
    });
  }

  private record(link: LinkRec, kind: string, actorId: string, reason: string | null = null) {
    const st = this.state;
    const f = link.fileId ? filesOf(st).find((x) => x.id === link.fileId) : undefined;
    if (f) addFileEvent(st, f, kind, actorId, link.version, reason);
    else addWorkspaceEvent(st, link.workspaceId, kind, actorId, link.name, reason);
  }

  /** A file the member may open, with where it lives. */
  private file(ctx: Ctx) {
    const { at, f } = openableFile(this.state, ctx);
    return { at, f, room: homeOf(this.state, f) };
  }

  private link(ctx: Ctx) {
    const st = this.state;
    const at = inWorkspace(st, ctx);
    const link = linksOf(st).find((l) => l.id === ctx.params.linkId && l.workspaceId === at.ws.id);
    if (!link) throw new HttpError(404, "That link isn't here.");
    if (link.kind === "file") {
      const f = filesOf(st).find((x) => x.id === link.fileId);
      // A snapshot outlives its file: owners and whoever made it still manage it.
      const allowed = f
        ? canOpen(st, f, at.me)
        : at.me.role === "owner" || link.createdBy === at.me.id || link.approvedBy === at.me.id;
      if (!allowed) throw new HttpError(404, "That link isn't here.");
    } else {
      conversationFor(st, at, link.roomId);
    }
    return { at, link };
  }

  private confirmPrivate(room: ConversationRec | undefined, what: string, body: unknown): void {
    if (isPrivatePlace(room) && field(body, "confirmPrivate") !== true) {
      throw new HttpError(
        400,
        `This ${what} is from ${placeName(room)}, which is private. Confirm you want it public.`,
      );
    }
  }

  overview(at: InWorkspace, base: string) {
    const st = this.state;
    return {
      settings: {
        enabled: capabilities(st, at.ws).publicLinks === true,
        defaultDays: fileExtras(st).defaultDays.get(at.ws.id) ?? 7,
        canSign: fileExtras(st).signingKey,
      },
      links: linksOf(st)
        .filter((l) => l.workspaceId === at.ws.id)
        .sort((a, b) => b.createdAt.localeCompare(a.createdAt))
        .map((l) => linkView(st, l, at.me, base)),
      events: fileExtras(st)
        .events.filter((e) => e.workspaceId === at.ws.id && ACTIVITY.has(e.kind))
        .slice(-ACTIVITY_MAX)
        .reverse()
        .map(({ workspaceId: _w, ...e }) => e),
    };
  }

  api(below: Router): Router {
    const r = new Layered(below);

    r.on("GET", "/api/files/:fileId/public-links", (ctx) => {
      const { at, f } = this.file(ctx);
      const base = serverAddress(ctx);
      return {
        links: linksOf(this.state)
          .filter((l) => l.fileId === f.id)
          .sort((a, b) => b.createdAt.localeCompare(a.createdAt))
          .map((l) => linkView(this.state, l, at.me, base)),
      };
    });

    // {version, expiresAt, allowDownload, confirmPrivate}
    r.on("POST", "/api/files/:fileId/public-links", (ctx) => {
      const st = this.state;
      const { at, f, room } = this.file(ctx);
      needLinks(st, at);
      if (!canShare(st, f, at.me)) {
        const uploader = st.members.find((m) => m.id === f.uploadedBy);
        const first = uploader?.displayName.split(" ")[0] ?? "Whoever shared it";
        throw new HttpError(403, `Only ${first} can share a file from a private conversation.`);
      }
      this.confirmPrivate(room, "file", ctx.body);
      const asked = field(ctx.body, "version");
      const number =
        asked === undefined || asked === null ? currentVersion(f).number : Number(asked);
      const v = versionsOf(f).find((x) => x.number === number);
      if (!v) throw new HttpError(404, `There's no version ${String(asked)} of it.`);
      if (v.purged || v.deleted) {
        throw new HttpError(409, `Version ${v.number} was ${v.purged ? "purged" : "deleted"}.`);
      }
      const link = fileLink(st, f, v, {
        expiresAt: expiryFrom(field(ctx.body, "expiresAt")),
        createdBy: at.me.id,
        state: "active",
        allowDownload: field(ctx.body, "allowDownload") === true,
        requestedByAgent: false,
        requestedDays: null,
        requestReason: null,
      });
      linksOf(st).push(link);
      this.record(link, "link_created", at.me.id);
      this.changed(link);
      return linkView(st, link, at.me, serverAddress(ctx));
    });

    r.on("GET", "/api/public-links/:linkId", (ctx) => {
      const { at, link } = this.link(ctx);
      return linkView(this.state, link, at.me, serverAddress(ctx));
    });

    const act =
      (
        check: (link: LinkRec, at: InWorkspace) => void,
        change: (link: LinkRec, at: InWorkspace, body: unknown) => string,
      ) =>
      (ctx: Ctx) => {
        const { at, link } = this.link(ctx);
        check(link, at);
        const kind = change(link, at, ctx.body);
        this.record(link, kind, at.me.id);
        this.changed(link);
        return linkView(this.state, link, at.me, serverAddress(ctx));
      };
    const manager = (link: LinkRec, at: InWorkspace) => {
      if (statusOf(link) === "revoked") throw new HttpError(409, "That link was revoked.");
      if (statusOf(link) !== "active" && statusOf(link) !== "pending") {
        throw new HttpError(409, "That link doesn't work any more.");
      }
      const may =
        link.createdBy === at.me.id ||
        link.approvedBy === at.me.id ||
        at.me.role === "owner" ||
        mayDecide(this.state, link, at.me);
      if (!may) throw new HttpError(403, "Only whoever made the link or an owner can change it.");
    };
    const decider = (link: LinkRec, at: InWorkspace) => {
      if (statusOf(link) !== "pending")
        throw new HttpError(409, "That request was already decided.");
      if (!mayDecide(this.state, link, at.me)) {
        throw new HttpError(
          403,
          "Only the agent's owner, whoever shared the file or an owner can decide.",
        );
      }
    };

    r.on(
      "POST",
      "/api/public-links/:linkId/revoke",
      act(manager, (link, at) => {
        link.revokedAt = now();
        link.revokedBy = at.me.id;
        return "link_revoked";
      }),
    );
    r.on(
      "POST",
      "/api/public-links/:linkId/regenerate",
      act(
        (link, at) => {
          manager(link, at);
          if (statusOf(link) !== "active")
            throw new HttpError(409, "Only a working link gets a new address.");
          needLinks(this.state, at);
        },
        (link) => {
          link.token = randomBytes(18).toString("base64url");
          return "link_regenerated";
        },
      ),
    );
    r.on(
      "POST",
      "/api/public-links/:linkId/decline",
      act(decider, (link, at) => {
        link.state = "declined";
        link.declinedBy = at.me.id;
        return "link_declined";
      }),
    );
    // {expiresAt, allowDownload, confirmPrivate}
    r.on(
      "POST",
      "/api/public-links/:linkId/approve",
      act(
        (link, at) => {
          decider(link, at);
          needLinks(this.state, at);
        },
        (link, at, body) => {
          const room = this.state.conversations.find((c) => c.id === link.roomId);
          this.confirmPrivate(room, link.kind, body);
          const { v } = linkedVersion(this.state, link);
          if (link.kind === "file" && !v)
            throw new HttpError(409, "That version isn't kept any more.");
          link.expiresAt = expiryFrom(field(body, "expiresAt"));
          link.allowDownload = field(body, "allowDownload") === true;
          link.state = "active";
          link.approvedBy = at.me.id;
          return "link_approved";
        },
      ),
    );

    // The public address: no sign-in. Files answer their bytes (as an attachment with
    // download=1, when the link allows downloads); threads a plain page.
    r.on("GET", "/api/public/:token", (ctx) => {
      const st = this.state;
      const link = linksOf(st).find((l) => l.token === ctx.params.token);
      if (!link || !works(st, link)) throw new HttpError(404, "This link doesn't work any more.");
      if (link.kind === "thread") {
        link.views += 1;
        return threadPage(st, link);
      }
      const { v } = linkedVersion(st, link);
      const download = ctx.query.get("download") === "1";
      if (download && !link.allowDownload) {
        throw new HttpError(403, "Downloads are off for this link.");
      }
      link.views += 1;
      return new RawReply(v!.contentType, v!.data!, {
        "Content-Disposition": `${download ? "attachment" : "inline"}; filename*=UTF-8''${encodeURIComponent(v!.name)}`,
        "X-Content-Type-Options": "nosniff",
        "Content-Security-Policy": "sandbox",
        "Referrer-Policy": "no-referrer",
      });
    });

    // ---- Workspace settings (owners) ----
    const owner = (ctx: Ctx) => {
      const at = inWorkspace(this.state, ctx);
      if (at.me.role !== "owner") throw new HttpError(403, "Only workspace owners can do that.");
      return at;
    };

    r.on("GET", "/api/workspace/settings/public-links", (ctx) =>
      this.overview(owner(ctx), serverAddress(ctx)),
    );

    // {enabled?, defaultDays?}
    r.on("PUT", "/api/workspace/settings/public-links", (ctx) => {
      const st = this.state;
      const at = owner(ctx);
      const enabled = field(ctx.body, "enabled");
      const days = field(ctx.body, "defaultDays");
      if (enabled !== undefined && typeof enabled !== "boolean") {
        throw new HttpError(400, "enabled must be true or false.");
      }
      if (
        days !== undefined &&
        (!Number.isInteger(days) || (days as number) < 1 || (days as number) > 365)
      ) {
        throw new HttpError(400, "New links last from 1 to 365 days.");
      }
      if (enabled === true && !fileExtras(st).signingKey) {
        throw new HttpError(
          409,
          "Public links are signed with the server's PELLMORA_SECRET_KEY. Set it on the server to use them.",
        );
      }
      if (typeof days === "number") fileExtras(st).defaultDays.set(at.ws.id, days);
      if (
        typeof enabled === "boolean" &&
        enabled !== (capabilities(st, at.ws).publicLinks === true)
      ) {
        at.ws.capabilities = { ...at.ws.capabilities, publicLinks: enabled };
        this.realtime.broadcast(at.ws.id, {
          type: "workspace.updated",
          workspace: workspaceView(st, at.ws),
        });
        this.realtime.broadcast(at.ws.id, { type: "links.changed", fileId: null });
      }
      return this.overview(at, serverAddress(ctx));
    });

    r.on("POST", "/api/workspace/settings/public-links/revoke-all", (ctx) => {
      const st = this.state;
      const at = owner(ctx);
      let revoked = 0;
      for (const link of linksOf(st)) {
        if (link.workspaceId !== at.ws.id) continue;
        const status = statusOf(link);
        if (status !== "active" && status !== "pending") continue;
        link.revokedAt = now();
        link.revokedBy = at.me.id;
        this.record(link, "link_revoked", at.me.id);
        revoked += 1;
      }
      if (revoked) this.realtime.broadcast(at.ws.id, { type: "links.changed", fileId: null });
      return { ...this.overview(at, serverAddress(ctx)), revoked };
    });

    return r;
  }

  control(below: Router): Router {
    const r = new Layered(below);
    const st = () => this.state;

    r.on("GET", "/_control/links", () => linksOf(st()).map(({ token: _t, ...rest }) => rest));

    // {fileId, agent?: name | handle | member id (default: an agent that can read it),
    //  days?: 7, reason?, allowDownload?, room?}: an agent asks for a public link to the current
    //  version; with `room`, its "public_link_request" card is posted there (answer's `message`).
    r.on("POST", "/_control/files/link-request", (ctx) => {
      const f = filesOf(st()).find((x) => x.id === field(ctx.body, "fileId"));
      if (!f) throw new HttpError(404, "No such file.");
      const who = field(ctx.body, "agent");
      const agents = st().members.filter(
        (m) => m.workspaceId === f.workspaceId && m.kind === "agent",
      );
      const agent =
        typeof who === "string"
          ? agents.find(
              (m) => m.id === who || m.handle === who.toLowerCase() || m.displayName === who,
            )
          : agents.find((m) => canOpen(st(), f, m));
      if (!agent) throw new HttpError(404, "No such agent in that workspace.");
      const days = Number(field(ctx.body, "days") ?? 7);
      if (!Number.isInteger(days) || days < 1 || days > 365) {
        throw new HttpError(400, "days must be from 1 to 365.");
      }
      const reason = field(ctx.body, "reason");
      const link = fileLink(st(), f, currentVersion(f), {
        expiresAt: null,
        createdBy: agent.id,
        state: "pending",
        allowDownload: field(ctx.body, "allowDownload") === true,
        requestedByAgent: true,
        requestedDays: days,
        requestReason:
          typeof reason === "string" ? reason : "So the customer can read it without an account.",
      });
      linksOf(st()).push(link);
      this.record(link, "link_requested", agent.id, link.requestReason);
      this.changed(link);
      const { token: _t, ...rest } = link;
      const where = field(ctx.body, "room");
      if (where === undefined) return rest;
      const ws = st().workspaces.find((w) => w.id === f.workspaceId)!;
      const message = postSystem(
        st(),
        this.realtime,
        roomNamed(st(), ws, where),
        {
          event: "public_link_request",
          linkId: link.id,
          linkStatus: statusOf(link),
          agentId: agent.id,
        },
        { body: `${agent.displayName} asks to share ${f.name} publicly.`, authorId: agent.id },
      );
      return { ...rest, message };
    });

    // {present: boolean}: whether the server has its signing key for public links.
    r.on("PUT", "/_control/files/signing-key", ({ body }) => {
      const present = field(body, "present");
      if (typeof present !== "boolean") throw new HttpError(400, "present must be true or false.");
      fileExtras(st()).signingKey = present;
      return { present };
    });

    return r;
  }
}

const escapeHtml = (s: string) =>
  s.replace(
    /[&<>"']/g,
    (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" })[c]!,
  );

/** The public page of a thread: a snapshot as it was shared, names only. */
function threadPage(st: State, link: LinkRec): RawReply {
  const name = (authorId: string | null, fallback?: string) =>
    st.members.find((x) => x.id === authorId)?.displayName ?? fallback ?? "Removed member";
  const rows = link.messageIds
    .map((id) => st.messages.find((m) => m.id === id))
    .filter((m) => !!m)
    .map(
      (m) =>
        `<article><strong>${escapeHtml(name(m.authorMemberId, m.bot?.name ?? m.formerAuthor?.displayName))}</strong> ` +
        `<time>${escapeHtml(m.createdAt)}</time><p>${escapeHtml(m.body)}</p></article>`,
    );
  const page = `<!doctype html><meta charset="utf-8"><title>${escapeHtml(link.name)}</title><h1>${escapeHtml(link.name)}</h1>${rows.join("")}`;
  return new RawReply("text/html; charset=utf-8", Buffer.from(page), {
    "Content-Security-Policy": "default-src 'none'",
  });
}
