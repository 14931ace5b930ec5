// Message search over what the viewer can see (with "from:@handle"), and sharing a thread
// publicly: its preview and making its links (the links themselves live in fileLinks.ts).
import type { Controls } from "./control.ts";
import { expiryFrom, linkView, linksOf, needLinks, newLink, type LinkRec } from "./fileLinks.ts";
import { addWorkspaceEvent, isPrivatePlace } from "./fileStore.ts";
import { HttpError, Layered, field, type Ctx, type Router } from "./http.ts";
import { serverAddress } from "./messages.ts";
import type { Realtime } from "./realtime.ts";
import { conversationFor, inWorkspace } from "./rest.ts";
import { newId, type ConversationRec, type MessageRec, type State } from "./state.ts";
import { visibleConversations } from "./views.ts";

const RESULTS_MAX = 50;
const PREVIEW_MAX = 100;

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

  private changed(room: ConversationRec, rootId: string): void {
    this.realtime.tell(room, { type: "links.changed", fileId: null, messageId: rootId });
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
          .map((l) => linkView(this.state, l, at.me, base)),
      };
    });

    // {expiresAt, fileIds, lastMessageId, confirmPrivate}
    r.on("POST", "/api/messages/:messageId/public-links", (ctx) => {
      const st = this.state;
      const { at, root, room } = this.root(ctx);
      needLinks(st, at);
      if (isPrivatePlace(room) && field(ctx.body, "confirmPrivate") !== true) {
        throw new HttpError(
          400,
          `This thread is from ${this.placeName(room)}, which is private. Confirm you want it public.`,
        );
      }
      const expiresAt = expiryFrom(field(ctx.body, "expiresAt"));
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
      const link: LinkRec = newLink({
        id: newId(st, "link"),
        workspaceId: at.ws.id,
        kind: "thread",
        rootId: root.id,
        fileId: null,
        version: null,
        roomId: room.id,
        name: `Thread in ${this.placeName(room)}`,
        messageIds: messages.map((m) => m.id),
        fileIds: fileIds.map(String),
        expiresAt,
        createdBy: at.me.id,
        state: "active",
        approvedBy: null,
        allowDownload: true,
        requestedByAgent: false,
        requestedDays: null,
        requestReason: null,
      });
      linksOf(st).push(link);
      addWorkspaceEvent(st, at.ws.id, "link_created", at.me.id, link.name);
      this.changed(room, root.id);
      return linkView(st, link, at.me, serverAddress(ctx));
    });

    return r;
  }

  control(below: Router): Router {
    const r = new Layered(below);
    return r;
  }
}
