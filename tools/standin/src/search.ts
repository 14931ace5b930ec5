// Message search over what the viewer can see (with "from:@handle"), and sharing a thread
// publicly: its preview, its links, revoking and new addresses, and the public page itself.
import { randomBytes } from "node:crypto";
import type { Controls } from "./control.ts";
import { HttpError, Layered, RawReply, field, type Ctx, type Router } from "./http.ts";
import { serverAddress } from "./messages.ts";
import type { Realtime } from "./realtime.ts";
import { conversationFor, inWorkspace, type InWorkspace } from "./rest.ts";
import { newId, type ConversationRec, type MessageRec, type State } from "./state.ts";
import { capabilities, visibleConversations } from "./views.ts";

const RESULTS_MAX = 50;
const PREVIEW_MAX = 100;
const LINK_DAYS_MAX = 366;

/** A search query split into its words and the handle of a "from:@handle" part. */
export function parseQuery(q: string): { text: string; from: string | null } {
  let from: string | null = null;
  const words: string[] = [];
  for (const word of q.trim().split(/\s+/)) {
    if (!word) continue;
    if (from === null && word.toLowerCase().startsWith("from:@") && word.length > 6) {
      from = word.slice(6).toLowerCase();
    } else words.push(word);
  }
  return { text: words.join(" ").toLowerCase(), from };
}

interface LinkRec {
  id: string;
  workspaceId: string;
  rootId: string;
  roomId: string;
  name: string;
  token: string;
  messageIds: string[];
  fileIds: string[];
  expiresAt: string;
  revokedAt: string | null;
  createdBy: string;
  createdAt: string;
  views: number;
}

const linksByState = new WeakMap<State, LinkRec[]>();

function linksOf(state: State): LinkRec[] {
  let links = linksByState.get(state);
  if (!links) {
    links = [];
    linksByState.set(state, links);
  }
  return links;
}

const escapeHtml = (s: string) =>
  s.replace(
    /[&<>"']/g,
    (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" })[c]!,
  );

export class SearchStandin {
  constructor(
    private readonly controls: Controls,
    private readonly realtime: Realtime,
  ) {}

  private get state(): State {
    return this.controls.state;
  }

  private authorName(m: MessageRec): string {
    const author = this.state.members.find((x) => x.id === m.authorMemberId);
    return author?.displayName ?? m.bot?.name ?? m.formerAuthor?.displayName ?? "Removed member";
  }

  /** A thread root the viewer can read, with its conversation. */
  private root(ctx: Ctx) {
    const st = this.state;
    const at = inWorkspace(st, ctx);
    const root = st.messages.find((m) => m.id === ctx.params.messageId);
    if (!root || root.deleted) throw new HttpError(404, "That message isn't here.");
    const room = conversationFor(st, at, root.roomId);
    if (root.parentId !== null)
      throw new HttpError(400, "Share the thread from its first message.");
    return { at, root, room };
  }

  private thread(root: MessageRec, upTo: string | null) {
    const replies = this.state.messages
      .filter((m) => m.parentId === root.id && !m.deleted)
      .sort((a, b) => a.createdAt.localeCompare(b.createdAt));
    const all = [root, ...replies];
    const end = upTo ? all.findIndex((m) => m.id === upTo) : all.length - 1;
    return all.slice(0, end < 0 ? all.length : end + 1);
  }

  private placeName(room: ConversationRec): string {
    return room.kind === "room" ? `#${room.name}` : "a direct message";
  }

  private linkView(link: LinkRec, at: InWorkspace, base: string) {
    const expired = Date.parse(link.expiresAt) <= Date.now();
    const status = link.revokedAt ? "revoked" : expired ? "expired" : "active";
    const ws = this.state.workspaces.find((w) => w.id === link.workspaceId)!;
    const paused = status === "active" && capabilities(this.state, ws).publicLinks !== true;
    return {
      id: link.id,
      kind: "thread",
      name: link.name,
      fileId: null,
      messageId: link.rootId,
      status,
      paused,
      messageCount: link.messageIds.length,
      fileCount: link.fileIds.length,
      allowDownload: true,
      views: link.views,
      expiresAt: link.expiresAt,
      revokedAt: link.revokedAt,
      createdBy: link.createdBy,
      requestedByAgent: false,
      requestedDays: null,
      requestReason: null,
      url: status === "active" && !paused ? `${base}/api/public/${link.token}` : null,
      sourceDeleted: !this.state.messages.some((m) => m.id === link.rootId),
      canDecide: false,
      canManage: link.createdBy === at.me.id || at.me.role === "owner",
    };
  }

  private changed(room: ConversationRec, rootId: string): void {
    this.realtime.tell(room, { type: "links.changed", fileId: null, messageId: rootId });
  }

  private link(ctx: Ctx) {
    const st = this.state;
    const at = inWorkspace(st, ctx);
    const link = linksOf(st).find((l) => l.id === ctx.params.linkId && l.workspaceId === at.ws.id);
    if (!link) throw new HttpError(404, "That link isn't here.");
    const room = conversationFor(st, at, link.roomId);
    return { at, link, room };
  }

  api(below: Router): Router {
    const r = new Layered(below);

    r.on("GET", "/api/search", (ctx) => {
      const st = this.state;
      const at = inWorkspace(st, ctx);
      const { text, from } = parseQuery(ctx.query.get("q") ?? "");
      if (!text && !from) return { results: [], total: 0 };
      const roomId = ctx.query.get("roomId");
      const rooms = roomId ? [conversationFor(st, at, roomId)] : visibleConversations(st, at.me);
      const readable = new Set(rooms.map((c) => c.id));
      const author = from
        ? st.members.find((m) => m.workspaceId === at.ws.id && m.handle === from)
        : undefined;
      if (from && !author) return { results: [], total: 0 };
      const found = st.messages
        .filter(
          (m) =>
            readable.has(m.roomId) &&
            !m.deleted &&
            m.kind === "message" &&
            (!author || m.authorMemberId === author.id) &&
            (!text || m.body.toLowerCase().includes(text)),
        )
        .sort((a, b) => b.createdAt.localeCompare(a.createdAt));
      return {
        results: found.slice(0, RESULTS_MAX).map((message) => ({ message })),
        total: found.length,
      };
    });

    r.on("GET", "/api/messages/:messageId/share/preview", (ctx) => {
      const { root, room } = this.root(ctx);
      const all = this.thread(root, null);
      const shown = all.filter(
        (m) => m.kind === "message" && !m.system && !m.card && !m.blocks?.length,
      );
      const kept = shown.slice(0, PREVIEW_MAX);
      return {
        title: `Thread in ${this.placeName(room)}`,
        private: room.kind !== "room" || room.private,
        messages: kept.map((m) => ({
          id: m.id,
          author: this.authorName(m),
          createdAt: m.createdAt,
          body: m.body,
          poll: m.poll
            ? {
                question: m.poll.question ?? null,
                options: (Array.isArray(m.poll.options) ? m.poll.options : []).map((o) =>
                  typeof o === "string" ? o : String((o as { text?: unknown }).text ?? ""),
                ),
              }
            : null,
          files: (m.attachments as { id?: string; name?: string; size?: number }[]).map((f) => ({
            id: f.id ?? null,
            name: f.name ?? "file",
            size: f.size ?? 0,
          })),
        })),
        omitted: all.length - kept.length,
        lastMessageId: kept.at(-1)?.id ?? root.id,
      };
    });

    r.on("GET", "/api/messages/:messageId/public-links", (ctx) => {
      const { at, root } = this.root(ctx);
      const base = serverAddress(ctx);
      return {
        links: linksOf(this.state)
          .filter((l) => l.rootId === root.id)
          .map((l) => this.linkView(l, at, base)),
      };
    });

    // {expiresAt, fileIds, lastMessageId, confirmPrivate}
    r.on("POST", "/api/messages/:messageId/public-links", (ctx) => {
      const st = this.state;
      const { at, root, room } = this.root(ctx);
      if (capabilities(st, at.ws).publicLinks !== true) {
        throw new HttpError(403, "Public links are off in this workspace.");
      }
      const isPrivate = room.kind !== "room" || room.private;
      if (isPrivate && field(ctx.body, "confirmPrivate") !== true) {
        throw new HttpError(
          400,
          `This thread is from ${this.placeName(room)}, which is private. Confirm you want it public.`,
        );
      }
      const expires = Date.parse(String(field(ctx.body, "expiresAt") ?? ""));
      if (!Number.isFinite(expires) || expires <= Date.now()) {
        throw new HttpError(400, "Pick an end date that hasn't passed yet.");
      }
      if (expires > Date.now() + LINK_DAYS_MAX * 86_400_000) {
        throw new HttpError(400, "A link lasts a year at most.");
      }
      const lastId = field(ctx.body, "lastMessageId");
      const messages = this.thread(root, typeof lastId === "string" ? lastId : null);
      const files = new Set(
        messages.flatMap((m) => (m.attachments as { id?: string }[]).map((f) => f.id ?? "")),
      );
      const fileIds = field(ctx.body, "fileIds") ?? [];
      if (!Array.isArray(fileIds)) throw new HttpError(400, "fileIds must be a list.");
      for (const id of fileIds) {
        if (!files.has(String(id)))
          throw new HttpError(400, "One of those files isn't in the thread.");
      }
      const link: LinkRec = {
        id: newId(st, "link"),
        workspaceId: at.ws.id,
        rootId: root.id,
        roomId: room.id,
        name: `Thread in ${this.placeName(room)}`,
        token: randomBytes(18).toString("base64url"),
        messageIds: messages.map((m) => m.id),
        fileIds: fileIds.map(String),
        expiresAt: new Date(expires).toISOString(),
        revokedAt: null,
        createdBy: at.me.id,
        createdAt: new Date().toISOString(),
        views: 0,
      };
      linksOf(st).push(link);
      this.changed(room, root.id);
      return this.linkView(link, at, serverAddress(ctx));
    });

    r.on("GET", "/api/public-links/:linkId", (ctx) => {
      const { at, link } = this.link(ctx);
      return this.linkView(link, at, serverAddress(ctx));
    });

    const manage = (change: (link: LinkRec) => void) => (ctx: Ctx) => {
      const { at, link, room } = this.link(ctx);
      if (link.createdBy !== at.me.id && at.me.role !== "owner") {
        throw new HttpError(403, "Only whoever made the link or an owner can change it.");
      }
      if (link.revokedAt) throw new HttpError(409, "That link was revoked.");
      change(link);
      this.changed(room, link.rootId);
      return this.linkView(link, at, serverAddress(ctx));
    };
    r.on(
      "POST",
      "/api/public-links/:linkId/revoke",
      manage((link) => {
        link.revokedAt = new Date().toISOString();
      }),
    );
    r.on(
      "POST",
      "/api/public-links/:linkId/regenerate",
      manage((link) => {
        link.token = randomBytes(18).toString("base64url");
      }),
    );

    // The public page: no sign-in, a snapshot of the thread as it was shared, names only.
    r.on("GET", "/api/public/:token", (ctx) => {
      const st = this.state;
      const link = linksOf(st).find((l) => l.token === ctx.params.token);
      const ws = link && st.workspaces.find((w) => w.id === link.workspaceId);
      const works =
        link &&
        ws &&
        !link.revokedAt &&
        Date.parse(link.expiresAt) > Date.now() &&
        capabilities(st, ws).publicLinks === true;
      if (!link || !works) throw new HttpError(404, "This link doesn't work any more.");
      link.views += 1;
      const rows = link.messageIds
        .map((id) => st.messages.find((m) => m.id === id))
        .filter((m): m is MessageRec => !!m)
        .map(
          (m) =>
            `<article><strong>${escapeHtml(this.authorName(m))}</strong> ` +
            `<time>${escapeHtml(m.createdAt)}</time><p>${escapeHtml(m.body)}</p></article>`,
        );
      const page = `<!doctype html><meta charset="utf-8"><title>${escapeHtml(link.name)}</title><h1>${escapeHtml(link.name)}</h1>${rows.join("")}`;
      return new RawReply("text/html; charset=utf-8", Buffer.from(page), {
        "Content-Security-Policy": "default-src 'none'",
      });
    });

    return r;
  }

  control(below: Router): Router {
    const r = new Layered(below);
    r.on("GET", "/_control/links", () => linksOf(this.state).map(({ token: _t, ...rest }) => rest));
    return r;
  }
}
