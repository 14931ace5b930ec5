// The files API: the library (filters, sort, pages, counts and categories), a file's record,
// its server preview, removal, views and storage usage; its discussion and versions; its
// bytes at signed addresses (Range, CORS, nosniff, a sandbox policy, download=1). Controls
// seed files of many kinds, expire every address given so far, and count hits on an address
// that test pages aim at.
import type { Controls } from "./control.ts";
import {
  BUDGET_CSV,
  DEPLOYS_MD,
  LAUNCH_NOTES_MD,
  README_MD,
  RETRY_TS,
  buildLog,
  sampleWaveform,
  samplePdf,
  trackingHtml,
  voiceWav,
} from "./fileSeed.ts";
import { linksOf, workingLinks } from "./fileLinks.ts";
import {
  CATEGORIES,
  TYPES,
  addFileEvent,
  attachmentView,
  canDeleteFile,
  canOpen,
  categoryOf,
  checkAddress,
  currentVersion,
  fileExtras,
  fileRecord,
  filesOf,
  homeOf,
  isPrivatePlace,
  listedFor,
  openableFile,
  now,
  refreshAttachments,
  serverPreviewKind,
  signedAddress,
  typeOf,
  versionsOf,
  type StoredFile,
  type VersionRec,
} from "./fileStore.ts";
import { HttpError, Layered, RawReply, field, text, type Ctx, type Router } from "./http.ts";
import { serverAddress } from "./messages.ts";
import { mentions } from "./mentions.ts";
import { namedPicture, png } from "./pictures.ts";
import type { Realtime } from "./realtime.ts";
import { conversationFor, inWorkspace, type InWorkspace } from "./rest.ts";
import { readUpload } from "./uploads.ts";
import { addMessage, newId, type ConversationRec, type MemberRec, type State } from "./state.ts";
import { capabilities, workspaceView } from "./views.ts";

const PAGE_DEFAULT = 50;
const PAGE_MAX = 100;
/** What a preview shows of a text file, and with more=1. */
export const PREVIEW_BYTES = 16 * 1024;
export const PREVIEW_MORE_BYTES = 256 * 1024;
const NUL_WINDOW = 8000;
const COMMENT_MAX = 8000;
const NOTE_MAX = 500;
const REASON_MIN = 4;
const REASON_MAX = 1000;

const LANGUAGES: Record<string, string> = {
  ts: "typescript",
  tsx: "typescript",
  js: "javascript",
  jsx: "javascript",
  mjs: "javascript",
  cjs: "javascript",
  py: "python",
  rb: "ruby",
  go: "go",
  rs: "rust",
  swift: "swift",
  kt: "kotlin",
  kts: "kotlin",
  java: "java",
  scala: "scala",
  c: "c",
  h: "c",
  cc: "cpp",
  cpp: "cpp",
  hpp: "cpp",
  cs: "csharp",
  php: "php",
  sh: "shell",
  bash: "shell",
  zsh: "shell",
  fish: "shell",
  ps1: "powershell",
  sql: "sql",
  lua: "lua",
  r: "r",
  dart: "dart",
  vue: "html",
  svelte: "html",
  graphql: "graphql",
  proto: "protobuf",
  tf: "hcl",
  gradle: "groovy",
  html: "html",
  htm: "html",
  xml: "xml",
  css: "css",
  scss: "css",
  less: "css",
  yaml: "yaml",
  yml: "yaml",
  toml: "toml",
  ini: "ini",
  conf: "ini",
  cfg: "ini",
  env: "ini",
};

/** The server preview's kind and language for a text file. */
export function textKind(
  name: string,
  contentType: string,
): { kind: string; language: string | null } {
  const lower = name.trim().toLowerCase();
  const e = /\.([a-z0-9]{1,10})$/.exec(lower)?.[1] ?? "";
  const t = contentType.split(";")[0]!.trim().toLowerCase();
  if (["md", "markdown", "mdx"].includes(e) || t === "text/markdown" || t === "text/x-markdown") {
    return { kind: "markdown", language: null };
  }
  if (e === "tsv" || t === "text/tab-separated-values") return { kind: "tsv", language: null };
  if (e === "csv" || t === "text/csv") return { kind: "csv", language: null };
  if (e === "diff" || e === "patch" || t === "text/x-diff" || t === "text/x-patch") {
    return { kind: "diff", language: null };
  }
  if (e === "json" || e === "jsonl" || t === "application/json" || t === "application/ld+json") {
    return { kind: "json", language: null };
  }
  if (lower === "dockerfile") return { kind: "code", language: "dockerfile" };
  if (lower === "makefile") return { kind: "code", language: "makefile" };
  const language = LANGUAGES[e];
  if (language) return { kind: "code", language };
  return { kind: "text", language: null };
}

/** The first `limit` bytes as text, never ending inside a character. */
export function leadingText(data: Buffer, limit: number): { text: string; truncated: boolean } {
  if (data.length <= limit) return { text: data.toString("utf8"), truncated: false };
  let end = limit;
  // Step back over continuation bytes to the start of the cut character.
  while (end > 0 && (data[end]! & 0xc0) === 0x80) end -= 1;
  return { text: data.subarray(0, end).toString("utf8"), truncated: true };
}

/** A server preview of one version of a file. */
export function previewOf(f: StoredFile, v: VersionRec, more: boolean) {
  const probe = { ...f, name: v.name, contentType: v.contentType };
  const kind = serverPreviewKind(probe);
  if (kind === "pdf")
    return { kind: "pdf", language: null, text: null, reason: null, truncated: false };
  if (kind === null) {
    return { kind: "none", language: null, text: null, reason: "unavailable", truncated: false };
  }
  const { kind: textual, language } = textKind(v.name, v.contentType);
  const none = (reason: string) => ({
    kind: textual,
    language,
    text: null,
    reason,
    truncated: false,
  });
  if (!v.data || v.deleted) return none("unavailable");
  if (v.data.length === 0) return none("empty");
  if (v.data.subarray(0, NUL_WINDOW).includes(0)) return none("binary");
  const { text: body, truncated } = leadingText(v.data, more ? PREVIEW_MORE_BYTES : PREVIEW_BYTES);
  return { kind: textual, language, text: body, reason: null, truncated };
}

/** One Range header against a length: the part to send, "whole" or "unsatisfiable". */
export function byteRange(
  header: string | undefined,
  length: number,
): { start: number; end: number } | "whole" | "unsatisfiable" {
  if (!header) return "whole";
  const m = /^bytes=(\d*)-(\d*)$/.exec(header.trim());
  // Lists of ranges and other units are answered with the whole file, as HTTP allows.
  if (!m || (m[1] === "" && m[2] === "")) return "whole";
  if (m[1] === "") {
    const suffix = Number(m[2]);
    if (suffix === 0 || length === 0) return "unsatisfiable";
    return { start: Math.max(0, length - suffix), end: length - 1 };
  }
  const start = Number(m[1]);
  const end = m[2] === "" ? length - 1 : Math.min(Number(m[2]), length - 1);
  if (start >= length || end < start) return "unsatisfiable";
  return { start, end };
}

const disposition = (download: boolean, name: string) =>
  `${download ? "attachment" : "inline"}; filename*=UTF-8''${encodeURIComponent(name)}`;

/** Bytes at a signed address: whole or a range, never sniffed, never run as a page. */
function bytesReply(ctx: Ctx, data: Buffer, contentType: string, name: string): RawReply {
  const headers: Record<string, string> = {
    "Content-Disposition": disposition(ctx.query.get("download") === "1", name),
    "X-Content-Type-Options": "nosniff",
    "Content-Security-Policy": "sandbox",
    "Accept-Ranges": "bytes",
  };
  const range = byteRange(ctx.req.headers.range, data.length);
  if (range === "unsatisfiable") {
    return new RawReply(
      "text/plain",
      Buffer.alloc(0),
      { ...headers, "Content-Range": `bytes */${data.length}` },
      416,
    );
  }
  if (range === "whole") return new RawReply(contentType, data, headers);
  return new RawReply(
    contentType,
    data.subarray(range.start, range.end + 1),
    { ...headers, "Content-Range": `bytes ${range.start}-${range.end}/${data.length}` },
    206,
  );
}

interface SeededFile {
  key: string;
  id: string;
  name: string;
  contentType: string;
  data: Buffer;
  /** What the record claims when the bytes are only a stand-in. */
  size?: number;
  clip?: Record<string, unknown>;
}

export class FilesStandin {
  constructor(
    private readonly controls: Controls,
    private readonly realtime: Realtime,
  ) {}

  private get state(): State {
    return this.controls.state;
  }

  private file(ctx: Ctx): { at: InWorkspace; f: StoredFile } {
    return openableFile(this.state, ctx);
  }

  private record(f: StoredFile, me: MemberRec, base: string) {
    return fileRecord(this.state, f, me, base, workingLinks(this.state, f.id));
  }

  private rooms(f: StoredFile): ConversationRec[] {
    return f.roomIds
      .map((id) => this.state.conversations.find((c) => c.id === id))
      .filter((c): c is ConversationRec => !!c);
  }

  /** "file.changed" to everyone who can read the file, and its messages' copies refreshed. */
  private changed(f: StoredFile, what: "discussion" | "versions", base: string): void {
    for (const room of this.rooms(f)) {
      this.realtime.tell(room, { type: "file.changed", fileId: f.id, what });
    }
    refreshAttachments(this.state, f, base);
  }

  private versionsAnswer(f: StoredFile, me: MemberRec, base: string) {
    const st = this.state;
    const cur = currentVersion(f);
    const manages = (v: VersionRec) =>
      v.createdBy === me.id || f.uploadedBy === me.id || me.role === "owner";
    const editable = !f.clip;
    return {
      current: cur.number,
      canAddVersion: editable,
      versions: [...versionsOf(f)]
        .sort((a, b) => b.number - a.number)
        .map((v) => {
          const isCurrent = v.number === cur.number;
          return {
            number: v.number,
            name: v.name,
            size: v.size,
            createdAt: v.createdAt,
            createdBy: v.createdBy,
            source: v.source,
            restoredFrom: v.restoredFrom,
            note: v.note,
            current: isCurrent,
            url: v.data && !v.deleted ? signedAddress(st, base, "content", f.id, v.number) : null,
            ...(v.deleted ? { deleted: v.deleted } : {}),
            ...(v.purged ? { purged: v.purged } : {}),
            canRestore: editable && !isCurrent && !v.deleted && !v.purged,
            canDelete: !isCurrent && !v.deleted && !v.purged && manages(v),
            canUndelete: !!v.deleted && !v.purged && manages(v),
            canPurge: !isCurrent && !v.purged && (f.uploadedBy === me.id || me.role === "owner"),
          };
        }),
      events: (f.events ?? []).map((e) => ({ ...e })),
    };
  }

  /** Refuses a change made against an older current version (409). */
  private fresh(f: StoredFile, base: unknown): void {
    const cur = currentVersion(f).number;
    if (String(base ?? "") !== String(cur)) {
      throw new HttpError(
        409,
        `Someone saved version ${cur} meanwhile. Look at the list again before you change it.`,
      );
    }
  }

  private addVersion(
    f: StoredFile,
    fields: Pick<
      VersionRec,
      "name" | "contentType" | "data" | "createdBy" | "source" | "restoredFrom" | "note"
    >,
  ): VersionRec {
    const all = versionsOf(f);
    const v: VersionRec = {
      ...fields,
      number: Math.max(...all.map((x) => x.number)) + 1,
      size: fields.data?.length ?? 0,
      createdAt: now(),
      deleted: null,
      purged: null,
    };
    all.push(v);
    f.version = v.number;
    f.name = v.name;
    f.contentType = v.contentType;
    f.size = v.size;
    f.data = v.data ?? Buffer.alloc(0);
    return v;
  }

  private version(f: StoredFile, n: string): VersionRec {
    const v = versionsOf(f).find((x) => String(x.number) === n);
    if (!v) throw new HttpError(404, `There's no version ${n} of it.`);
    return v;
  }

  /** Lets members mentioned in a comment know, when they can read the file. */
  private mentioned(f: StoredFile, by: MemberRec, body: string): void {
    const st = this.state;
    for (const m of st.members) {
      if (m.workspaceId !== f.workspaceId || m.kind !== "human" || m.id === by.id) continue;
      if (m.removedAt || !mentions(body, m.handle) || !canOpen(st, f, m)) continue;
      this.realtime.sendTo(f.workspaceId, [m.id], {
        type: "file.mentioned",
        byId: by.id,
        fileId: f.id,
        fileName: f.name,
      });
    }
  }

  api(below: Router): Router {
    const r = new Layered(below);

    r.on("GET", "/api/files", (ctx) => {
      const st = this.state;
      const at = inWorkspace(st, ctx);
      const q = ctx.query;
      const roomId = q.get("roomId");
      if (roomId) conversationFor(st, at, roomId);
      const scoped = filesOf(st).filter(
        (f) => listedFor(st, f, at.me) && (!roomId || f.roomIds.includes(roomId)),
      );
      const words = (q.get("q") ?? "").trim().toLowerCase();
      const scope = q.get("scope");
      const owner = q.get("owner");
      const uploaderId = q.get("uploaderId");
      const types = (q.get("type") ?? "").split(",").filter(Boolean);
      const category = q.get("category");
      const byAgent = (f: StoredFile) =>
        st.members.find((m) => m.id === f.uploadedBy)?.kind === "agent";
      const matches = (f: StoredFile) =>
        (!words || f.name.toLowerCase().includes(words)) &&
        (scope !== "rooms" || !isPrivatePlace(homeOf(st, f))) &&
        (scope !== "private" || isPrivatePlace(homeOf(st, f))) &&
        (q.get("agents") !== "1" || byAgent(f)) &&
        (!uploaderId || f.uploadedBy === uploaderId) &&
        (owner !== "me" || f.uploadedBy === at.me.id) &&
        (owner !== "others" || f.uploadedBy !== at.me.id) &&
        (!types.length || types.includes(typeOf(f)));
      const filtered = scoped.filter(matches);
      const categories = Object.fromEntries(CATEGORIES.map((c) => [c, 0]));
      for (const f of filtered) categories[categoryOf(f)]! += 1;
      const chosen = filtered.filter((f) => !category || categoryOf(f) === category);
      const viewed = (f: StoredFile) => f.viewedAt?.[at.me.id] ?? "";
      const sort = q.get("sort") ?? "newest";
      const order: Record<string, (a: StoredFile, b: StoredFile) => number> = {
        newest: (a, b) => b.createdAt.localeCompare(a.createdAt),
        name: (a, b) => a.name.localeCompare(b.name, "en", { sensitivity: "base" }),
        size: (a, b) => b.size - a.size,
        viewed: (a, b) =>
          viewed(b).localeCompare(viewed(a)) || b.createdAt.localeCompare(a.createdAt),
      };
      const by =
        order[sort] ?? order[{ largest: "size", shared: "newest", recent: "newest" }[sort] ?? ""];
      if (!by) throw new HttpError(400, "sort is newest, name, size or viewed.");
      // Ties keep a stable order so pages never repeat or skip a file.
      chosen.sort((a, b) => by(a, b) || a.id.localeCompare(b.id));
      const offset = Number(q.get("cursor") ?? 0);
      const limit = Number(q.get("limit") ?? PAGE_DEFAULT);
      if (!Number.isInteger(offset) || offset < 0)
        throw new HttpError(400, "That cursor isn't valid.");
      if (!Number.isInteger(limit) || limit < 1 || limit > PAGE_MAX) {
        throw new HttpError(400, `limit is 1 to ${PAGE_MAX}.`);
      }
      const page = chosen.slice(offset, offset + limit);
      const base = serverAddress(ctx);
      return {
        files: page.map((f) => this.record(f, at.me, base)),
        next: offset + limit < chosen.length ? String(offset + limit) : null,
        counts: {
          all: scoped.length,
          private: scoped.filter((f) => isPrivatePlace(homeOf(st, f))).length,
        },
        categories,
      };
    });

    r.on("GET", "/api/files/:fileId/info", (ctx) => {
      const { at, f } = this.file(ctx);
      return { file: this.record(f, at.me, serverAddress(ctx)) };
    });

    r.on("GET", "/api/files/:fileId/preview", (ctx) => {
      const { f } = this.file(ctx);
      const asked = ctx.query.get("version");
      const v = asked ? this.version(f, asked) : currentVersion(f);
      return previewOf(f, v, ctx.query.get("more") === "1");
    });

    r.on("POST", "/api/files/:fileId/view", (ctx) => {
      const { at, f } = this.file(ctx);
      (f.viewedAt ??= {})[at.me.id] = now();
      return {};
    });

    r.on("DELETE", "/api/files/:fileId", (ctx) => {
      const st = this.state;
      const { at, f } = this.file(ctx);
      if (!canDeleteFile(f, at.me)) {
        throw new HttpError(403, "Only whoever shared it or a workspace owner can delete it.");
      }
      filesOf(st).splice(filesOf(st).indexOf(f), 1);
      addFileEvent(st, f, "file_deleted", at.me.id, null);
      for (const m of st.messages) {
        const list = m.attachments as { id?: string }[];
        if (!list.some((a) => a?.id === f.id)) continue;
        m.attachments = list.filter((a) => a?.id !== f.id);
        m.filesRemoved += 1;
        const room = st.conversations.find((c) => c.id === m.roomId);
        if (room) this.realtime.tell(room, { type: "message.updated", message: m });
      }
      const linked = linksOf(st).some((l) => l.fileId === f.id);
      for (const room of this.rooms(f)) {
        this.realtime.tell(room, { type: "file.removed", fileId: f.id });
        // Its links live on as snapshots; their rows now say the file was deleted.
        if (linked) this.realtime.tell(room, { type: "links.changed", fileId: f.id });
      }
      return {};
    });

    r.on("GET", "/api/workspace/settings/storage/usage", (ctx) => {
      const at = inWorkspace(this.state, ctx);
      const mine = filesOf(this.state).filter((f) => f.workspaceId === at.ws.id);
      const byKind = TYPES.map((kind) => {
        const of = mine.filter((f) => typeOf(f) === kind);
        return { kind, count: of.length, bytes: of.reduce((n, f) => n + f.size, 0) };
      });
      return { bytes: byKind.reduce((n, k) => n + k.bytes, 0), count: mine.length, byKind };
    });

    // ---- Bytes ----
    const content = (what: "content" | "poster") => (ctx: Ctx) => {
      const st = this.state;
      const f = filesOf(st).find((x) => x.id === ctx.params.fileId);
      if (!f) {
        // The showcase's pictures live below, unsigned.
        const found = below.match(ctx.method === "HEAD" ? "GET" : ctx.method, ctx.path);
        if (what === "content" && found) return found.handler(ctx);
        throw new HttpError(404, "That file isn't here.");
      }
      const checked = checkAddress(st, what, f.id, ctx.query);
      if ("refused" in checked) throw new HttpError(403, checked.refused);
      const x = fileExtras(st);
      x.fetches.set(f.id, (x.fetches.get(f.id) ?? 0) + 1);
      if (what === "poster") {
        if (!f.poster) throw new HttpError(404, "That clip has no poster.");
        return bytesReply(ctx, f.poster.data, f.poster.contentType, "poster.jpg");
      }
      const v = versionsOf(f).find((x) => x.number === checked.version);
      if (!v || !v.data) throw new HttpError(404, "That version's bytes are gone from storage.");
      if (v.deleted) throw new HttpError(404, "That version was deleted.");
      return bytesReply(ctx, v.data, v.contentType, v.name);
    };
    for (const method of ["GET", "HEAD"]) {
      r.on(method, "/api/files/:fileId/content", content("content"));
      r.on(method, "/api/files/:fileId/poster", content("poster"));
    }

    // ---- Discussion ----
    const commentView = (me: MemberRec) => (c: NonNullable<StoredFile["comments"]>[number]) => ({
      ...c,
      canDelete: c.authorId === me.id || me.role === "owner",
    });

    r.on("GET", "/api/files/:fileId/comments", (ctx) => {
      const { at, f } = this.file(ctx);
      return { comments: (f.comments ?? []).map(commentView(at.me)) };
    });

    r.on("POST", "/api/files/:fileId/comments", (ctx) => {
      const { at, f } = this.file(ctx);
      const body = text(ctx.body, "body").trim();
      if (!body) throw new HttpError(400, "Write something first.");
      if (body.length > COMMENT_MAX)
        throw new HttpError(400, "A comment is at most 8,000 characters.");
      const comment = {
        id: newId(this.state, "fc"),
        authorId: at.me.id,
        body,
        createdAt: now(),
        version: currentVersion(f).number,
      };
      (f.comments ??= []).push(comment);
      this.changed(f, "discussion", serverAddress(ctx));
      this.mentioned(f, at.me, body);
      return commentView(at.me)(comment);
    });

    r.on("DELETE", "/api/files/:fileId/comments/:commentId", (ctx) => {
      const { at, f } = this.file(ctx);
      const list = f.comments ?? [];
      const c = list.find((x) => x.id === ctx.params.commentId);
      if (!c) throw new HttpError(404, "That comment isn't here.");
      if (c.authorId !== at.me.id && at.me.role !== "owner") {
        throw new HttpError(403, "You can only delete your own comments.");
      }
      list.splice(list.indexOf(c), 1);
      this.changed(f, "discussion", serverAddress(ctx));
      return {};
    });

    // ---- Versions ----
    r.on("GET", "/api/files/:fileId/versions", (ctx) => {
      const { at, f } = this.file(ctx);
      return this.versionsAnswer(f, at.me, serverAddress(ctx));
    });

    // Multipart: baseVersion, note, then file.
    r.on(
      "POST",
      "/api/files/:fileId/versions",
      async (ctx) => {
        let found;
        try {
          found = this.file(ctx);
        } catch (error) {
          ctx.req.resume();
          throw error;
        }
        const { at, f } = found;
        const form = await readUpload(this.state, at.ws.id, ctx.req, 1);
        if (capabilities(this.state, at.ws).files !== true) {
          throw new HttpError(400, "File storage isn't set up. Ask a workspace owner.");
        }
        if (f.clip)
          throw new HttpError(409, "Voice and video messages stay as they were recorded.");
        const part = form.file("file");
        if (!part) throw new HttpError(400, "Add the file of the new version.");
        const note = form.text("note").trim();
        if (note.length > NOTE_MAX) throw new HttpError(400, "A note is at most 500 characters.");
        this.fresh(f, form.text("baseVersion"));
        const v = this.addVersion(f, {
          name: part.fileName?.trim() || f.name,
          contentType: part.contentType || "application/octet-stream",
          data: part.data,
          createdBy: at.me.id,
          source: at.me.kind === "agent" ? "agent" : "upload",
          restoredFrom: null,
          note,
        });
        addFileEvent(this.state, f, "version_added", at.me.id, v.number, note || null);
        const base = serverAddress(ctx);
        this.changed(f, "versions", base);
        return this.versionsAnswer(f, at.me, base);
      },
      { ownBody: true },
    );

    const versionAction =
      (change: (f: StoredFile, v: VersionRec, at: InWorkspace, body: unknown) => void) =>
      (ctx: Ctx) => {
        const { at, f } = this.file(ctx);
        const v = this.version(f, ctx.params.n!);
        change(f, v, at, ctx.body);
        const base = serverAddress(ctx);
        this.changed(f, "versions", base);
        return this.versionsAnswer(f, at.me, base);
      };
    const manager = (f: StoredFile, v: VersionRec, me: MemberRec) => {
      if (v.createdBy !== me.id && f.uploadedBy !== me.id && me.role !== "owner") {
        throw new HttpError(403, "Only whoever saved it, shared the file or an owner can do that.");
      }
    };
    const notCurrent = (f: StoredFile, v: VersionRec) => {
      if (v.number === currentVersion(f).number) {
        throw new HttpError(409, "That's the current version. Restore another one first.");
      }
    };

    r.on(
      "POST",
      "/api/files/:fileId/versions/:n/restore",
      versionAction((f, v, at, body) => {
        if (f.clip)
          throw new HttpError(409, "Voice and video messages stay as they were recorded.");
        this.fresh(f, field(body, "baseVersion"));
        notCurrent(f, v);
        if (v.deleted || v.purged || !v.data) {
          throw new HttpError(409, `Version ${v.number} isn't kept, so it can't be restored.`);
        }
        const made = this.addVersion(f, {
          name: v.name,
          contentType: v.contentType,
          data: v.data,
          createdBy: at.me.id,
          source: "restore",
          restoredFrom: v.number,
          note: "",
        });
        addFileEvent(this.state, f, "version_restored", at.me.id, made.number);
      }),
    );

    r.on(
      "DELETE",
      "/api/files/:fileId/versions/:n",
      versionAction((f, v, at) => {
        manager(f, v, at.me);
        notCurrent(f, v);
        if (v.deleted || v.purged) throw new HttpError(409, `Version ${v.number} is already gone.`);
        v.deleted = { by: at.me.id, at: now() };
        addFileEvent(this.state, f, "version_deleted", at.me.id, v.number);
      }),
    );

    r.on(
      "POST",
      "/api/files/:fileId/versions/:n/undelete",
      versionAction((f, v, at) => {
        manager(f, v, at.me);
        if (!v.deleted || v.purged)
          throw new HttpError(409, `Version ${v.number} can't be brought back.`);
        v.deleted = null;
        addFileEvent(this.state, f, "version_undeleted", at.me.id, v.number);
      }),
    );

    // {reason}: the bytes go for good, the record stays.
    r.on(
      "POST",
      "/api/files/:fileId/versions/:n/purge",
      versionAction((f, v, at, body) => {
        if (f.uploadedBy !== at.me.id && at.me.role !== "owner") {
          throw new HttpError(403, "Only whoever shared the file or an owner can purge it.");
        }
        notCurrent(f, v);
        if (v.purged) throw new HttpError(409, `Version ${v.number} was already purged.`);
        const reason = text(body, "reason").trim();
        if (reason.length < REASON_MIN) {
          throw new HttpError(400, "Say why it's being purged (at least 4 characters).");
        }
        if (reason.length > REASON_MAX)
          throw new HttpError(400, "A reason is at most 1,000 characters.");
        v.data = null;
        v.purged = { by: at.me.id, at: now(), reason };
        addFileEvent(this.state, f, "version_purged", at.me.id, v.number, reason);
        // Links to that version stop working.
        if (linksOf(this.state).some((l) => l.fileId === f.id && l.version === v.number)) {
          for (const room of this.rooms(f)) {
            this.realtime.tell(room, { type: "links.changed", fileId: f.id });
          }
        }
      }),
    );

    return r;
  }

  control(below: Router): Router {
    const r = new Layered(below);
    const st = () => this.state;

    // Every address handed out so far answers 403; addresses from later answers work.
    r.on("POST", "/_control/files/expire-addresses", () => {
      fileExtras(st()).addressKey = Buffer.from(crypto.getRandomValues(new Uint8Array(32)));
      return { expired: true };
    });

    r.on("GET", "/_control/files", () =>
      filesOf(st()).map((f) => ({
        id: f.id,
        workspaceId: f.workspaceId,
        name: f.name,
        contentType: f.contentType,
        size: f.size,
        bytes: f.data.length,
        roomIds: f.roomIds,
        messageId: f.messageId ?? null,
        uploadedBy: f.uploadedBy,
        version: f.version ?? 1,
        comments: f.comments?.length ?? 0,
        fetches: fileExtras(st()).fetches.get(f.id) ?? 0,
      })),
    );

    // The hit counter: pages under test aim their scripts, pictures and refreshes here.
    const hit = (ctx: Ctx) => {
      const name = ctx.params.name!;
      const hits = fileExtras(st()).hits;
      hits.set(name, (hits.get(name) ?? 0) + 1);
      if (name.endsWith(".js")) {
        return new RawReply("text/javascript", Buffer.from('document.title = "ran";\n'));
      }
      if (name.endsWith(".png"))
        return new RawReply(
          "image/png",
          png(1, 1, () => [255, 0, 0]),
        );
      return new RawReply(
        "text/html; charset=utf-8",
        Buffer.from("<!doctype html><p>Counted.</p>"),
      );
    };
    r.on("GET", "/_control/hits/:name", hit);
    r.on("GET", "/_control/hits", () => {
      const hits = Object.fromEntries(fileExtras(st()).hits);
      return { total: Object.values(hits).reduce((n, v) => n + v, 0), hits };
    });
    r.on("POST", "/_control/hits/reset", () => {
      fileExtras(st()).hits.clear();
      return { total: 0, hits: {} };
    });

    // {}: turns file storage on and shares the seeded files into #general, #design and the
    // Mira–Tomás direct message (see seededFiles for what each is).
    r.on("POST", "/_control/files/seed", (ctx) => this.seed(ctx));

    return r;
  }

  private seed(ctx: Ctx) {
    const st = this.state;
    const ws = st.workspaces.find((w) => w.id === "w-atlas");
    if (!ws) throw new HttpError(404, "The Atlas workspace isn't here.");
    if (filesOf(st).some((f) => f.id === "file-photo")) {
      throw new HttpError(409, "The files are seeded already.");
    }
    const base = serverAddress(ctx);
    const member = (handle: string) => {
      const m = st.members.find(
        (x) =>
          x.workspaceId === ws.id &&
          (x.handle === handle || x.displayName.toLowerCase() === handle),
      );
      if (!m) throw new HttpError(404, `No ${handle} in Atlas.`);
      return m;
    };
    const room = (name: string) => {
      const c = st.conversations.find(
        (x) => x.workspaceId === ws.id && x.kind === "room" && x.name === name,
      );
      if (!c) throw new HttpError(404, `No #${name} in Atlas.`);
      return c;
    };
    const mira = member("mira-okafor");
    const tomas = member("tomás berg");
    const nelka = member("nelka dev");
    const scout = member("scout");
    const dm = st.conversations.find(
      (c) =>
        c.workspaceId === ws.id &&
        c.kind === "dm" &&
        c.memberIds.length === 2 &&
        c.memberIds.includes(mira.id) &&
        c.memberIds.includes(tomas.id),
    );
    if (!dm) throw new HttpError(404, "The Mira–Tomás direct message isn't here.");
    const hits = `${base}/_control/hits`;
    const groups: { room: ConversationRec; by: MemberRec; body: string; files: SeededFile[] }[] = [
      {
        room: room("general"),
        by: tomas,
        body: "Photos from the harbour walk and the Q3 report.",
        files: [
          file("photo", "harbour.png", "image/png", namedPicture("harbour.png")!),
          file("report", "Q3 report.pdf", "application/pdf", samplePdf("Q3 report", 3)),
        ],
      },
      {
        room: room("general"),
        by: nelka,
        body: "Budget and the readme for the new repo.",
        files: [
          file("budget", "budget.csv", "text/csv", Buffer.from(BUDGET_CSV)),
          file("readme", "README.md", "text/markdown", Buffer.from(README_MD)),
        ],
      },
      {
        room: room("general"),
        by: mira,
        body: "The retry helper and the landing page draft.",
        files: [
          file("retry", "retry.ts", "application/typescript", Buffer.from(RETRY_TS)),
          file("landing", "landing.html", "text/html", Buffer.from(trackingHtml(hits))),
        ],
      },
      {
        room: room("general"),
        by: scout,
        body: "Summary of this week's deploys.",
        files: [file("deploys", "deploy-summary.md", "text/markdown", Buffer.from(DEPLOYS_MD))],
      },
      {
        room: room("general"),
        by: tomas,
        body: "",
        files: [
          {
            ...file("voice", "Voice message 2025-01-06 09.40.wav", "audio/wav", voiceWav(3000)),
            clip: {
              kind: "audio_clip",
              durationMs: 3000,
              waveform: sampleWaveform(),
              transcript: null,
              transcriptStatus: null,
              transcriptEngine: null,
            },
          },
        ],
      },
      {
        room: room("design"),
        by: nelka,
        body: "Build log from last night and the survey scans.",
        files: [
          file("build-log", "build.log", "text/plain", buildLog()),
          // Claims 25 MiB; its bytes are the small PDF, for a card that must never fetch them.
          {
            ...file(
              "survey",
              "Site survey scans.pdf",
              "application/pdf",
              samplePdf("Site survey", 1),
            ),
            size: 26_214_400,
          },
        ],
      },
      {
        room: dm,
        by: mira,
        body: "Launch notes, just for us for now.",
        files: [
          file("launch-notes", "launch-notes.md", "text/markdown", Buffer.from(LAUNCH_NOTES_MD)),
        ],
      },
    ];
    ws.capabilities = { ...ws.capabilities, files: true };
    const started = Date.now() - groups.length * 60_000;
    const ids: Record<string, string> = {};
    const messages: Record<string, string> = {};
    groups.forEach((g, i) => {
      const at = new Date(started + i * 60_000).toISOString();
      const message = addMessage(st, g.room, g.by, g.body, at);
      const stored = g.files.map((s) => {
        const f: StoredFile = {
          id: s.id,
          workspaceId: ws.id,
          name: s.name,
          contentType: s.contentType,
          size: s.size ?? s.data.length,
          data: s.data,
          uploadedBy: g.by.id,
          roomIds: [g.room.id],
          createdAt: at,
          messageId: message.id,
          threadRootId: null,
          ...(s.clip ? { clip: s.clip } : {}),
        };
        versionsOf(f);
        filesOf(st).push(f);
        ids[s.key] = f.id;
        messages[s.key] = message.id;
        return f;
      });
      message.attachments = stored.map((f) => attachmentView(st, f, base));
    });
    this.realtime.broadcast(ws.id, { type: "workspace.updated", workspace: workspaceView(st, ws) });
    return {
      files: ids,
      messages,
      rooms: { general: room("general").id, design: room("design").id, dm: dm.id },
      hits,
    };
  }
}

function file(key: string, name: string, contentType: string, data: Buffer): SeededFile {
  return { key, id: `file-${key}`, name, contentType, data };
}
