// Files kept by the stand-in: their versions, comments and views, the rules that sort them into
// kinds, signed addresses for their bytes, and the records the client reads.
import { createHmac, randomBytes, timingSafeEqual } from "node:crypto";
import { HttpError, type Ctx } from "./http.ts";
import { inWorkspace, type InWorkspace } from "./rest.ts";
import type { ConversationRec, MemberRec, State } from "./state.ts";

export interface VersionRec {
  number: number;
  name: string;
  contentType: string;
  size: number;
  /** Null once purged. */
  data: Buffer | null;
  createdAt: string;
  createdBy: string;
  /** "original", "agent", "restore" or "upload". */
  source: string;
  restoredFrom: number | null;
  note: string;
  deleted: { by: string; at: string } | null;
  purged: { by: string; at: string; reason: string } | null;
}

export interface CommentRec {
  id: string;
  authorId: string;
  body: string;
  createdAt: string;
  version: number;
}

export interface FileEvent {
  id: string;
  kind: string;
  actorId: string;
  version: number | null;
  at: string;
  reason: string | null;
}

export interface StoredFile {
  id: string;
  workspaceId: string;
  name: string;
  contentType: string;
  /** What the record says; the seeded "large" file claims more than its bytes. */
  size: number;
  data: Buffer;
  uploadedBy: string;
  /** The conversations it was shared into; the first is where it lives. */
  roomIds: string[];
  createdAt: string;
  clip?: Record<string, unknown>;
  messageId?: string | null;
  threadRootId?: string | null;
  /** Current version number (1 when absent). */
  version?: number;
  versions?: VersionRec[];
  comments?: CommentRec[];
  events?: FileEvent[];
  /** Member id → when they last opened it. */
  viewedAt?: Record<string, string>;
  poster?: { contentType: string; data: Buffer } | null;
}

/** A workspace-wide line of "Recent file activity". */
export interface WorkspaceFileEvent {
  id: string;
  workspaceId: string;
  kind: string;
  actorId: string;
  fileName: string;
  at: string;
  reason: string | null;
}

export interface FileExtras {
  files: StoredFile[];
  /** Signs file addresses; replaced when a test expires every address given so far. */
  addressKey: Buffer;
  /** Whether the server has its signing key for public links. */
  signingKey: boolean;
  /** File id → how many times its bytes were fetched. */
  fetches: Map<string, number>;
  /** Hit counter name → count. */
  hits: Map<string, number>;
  events: WorkspaceFileEvent[];
  /** Workspace id → the days new public links last. */
  defaultDays: Map<string, number>;
  transcription: { text: string; engine: string; fail: boolean };
}

const byState = new WeakMap<State, FileExtras>();

export function fileExtras(state: State): FileExtras {
  let x = byState.get(state);
  if (!x) {
    x = {
      files: [],
      addressKey: randomBytes(32),
      signingKey: true,
      fetches: new Map(),
      hits: new Map(),
      events: [],
      defaultDays: new Map(),
      transcription: {
        text: "This is the stand-in's transcript of the clip.",
        engine: "openai:whisper-1",
        fail: false,
      },
    };
    byState.set(state, x);
  }
  return x;
}

export const filesOf = (state: State): StoredFile[] => fileExtras(state).files;

export const now = () => new Date().toISOString();

/** Versions of a file, made on first use for files stored before they were kept. */
export function versionsOf(f: StoredFile): VersionRec[] {
  if (!f.versions) {
    f.versions = [
      {
        number: 1,
        name: f.name,
        contentType: f.contentType,
        size: f.size,
        data: f.data,
        createdAt: f.createdAt,
        createdBy: f.uploadedBy,
        source: "original",
        restoredFrom: null,
        note: "",
        deleted: null,
        purged: null,
      },
    ];
    f.version = 1;
  }
  return f.versions;
}

export function currentVersion(f: StoredFile): VersionRec {
  const all = versionsOf(f);
  return all.find((v) => v.number === (f.version ?? 1)) ?? all[0]!;
}

/** The conversation a file lives in (where it was first shared). */
export function homeOf(state: State, f: StoredFile): ConversationRec | undefined {
  return state.conversations.find((c) => c.id === f.roomIds[0]);
}

export function isPrivatePlace(c: ConversationRec | undefined): boolean {
  return !c || c.kind !== "room" || c.private;
}

const reads = (c: ConversationRec, memberId: string) =>
  c.memberIds.includes(memberId) || c.observerIds.includes(memberId);

/** Whether a member may open a file: they can read one of the conversations it is in. */
export function canOpen(state: State, f: StoredFile, me: MemberRec): boolean {
  if (f.workspaceId !== me.workspaceId) return false;
  return f.roomIds.some((id) => {
    const c = state.conversations.find((x) => x.id === id);
    return !!c && (reads(c, me.id) || (c.kind === "room" && !c.private));
  });
}

/** Files listed for a member: only from conversations they are part of, even for owners. */
export function listedFor(state: State, f: StoredFile, me: MemberRec): boolean {
  if (f.workspaceId !== me.workspaceId) return false;
  return f.roomIds.some((id) => {
    const c = state.conversations.find((x) => x.id === id);
    return !!c && reads(c, me.id);
  });
}

/** The client's share rule: anyone in a public room; else the uploader or the owner of the agent that made it. */
export function canShare(state: State, f: StoredFile, me: MemberRec): boolean {
  if (!isPrivatePlace(homeOf(state, f))) return true;
  if (f.uploadedBy === me.id) return true;
  const uploader = state.members.find((m) => m.id === f.uploadedBy);
  return uploader?.kind === "agent" && uploader.agent?.ownerMemberId === me.id;
}

/** The file a request names, when the signed-in member may open it (404 otherwise). */
export function openableFile(state: State, ctx: Ctx): { at: InWorkspace; f: StoredFile } {
  const at = inWorkspace(state, ctx);
  const f = filesOf(state).find((x) => x.id === ctx.params.fileId && x.workspaceId === at.ws.id);
  if (!f || !canOpen(state, f, at.me)) throw new HttpError(404, "That file isn't here.");
  return { at, f };
}

export function canDeleteFile(f: StoredFile, me: MemberRec): boolean {
  return f.uploadedBy === me.id || me.role === "owner";
}

// ---- Kinds ----

const ext = (name: string): string => {
  const m = /\.([A-Za-z0-9]{1,10})$/.exec(name);
  return m ? m[1]!.toLowerCase() : "";
};
const baseType = (type: string) => type.split(";")[0]!.trim().toLowerCase();

const IMAGE_TYPES = ["png", "jpeg", "jpg", "gif", "webp", "avif", "bmp"];
const VIDEO_EXT = ["mp4", "m4v", "mov", "webm"];
const AUDIO_EXT = ["mp3", "m4a", "aac", "wav", "ogg", "oga", "opus", "flac"];
const MARKDOWN_EXT = ["md", "markdown", "mdx"];
const TEXT_APP = [
  "json",
  "ld+json",
  "xml",
  "javascript",
  "x-javascript",
  "typescript",
  "x-sh",
  "x-yaml",
  "yaml",
  "toml",
  "sql",
];
const TEXT_EXT = (
  "txt log json jsonl yaml yml toml ini conf cfg env xml html htm css scss less js jsx mjs cjs " +
  "ts tsx py rb go rs swift kt kts java scala c h cc cpp hpp cs php sh bash zsh fish ps1 sql lua " +
  "r dart vue svelte graphql proto tf gradle diff patch"
).split(" ");
const TEXT_NAMES = ["dockerfile", "makefile", "license", "readme", ".gitignore", ".env"];

export type PreviewKind =
  "audio_clip" | "video" | "svg" | "image" | "pdf" | "audio" | "markdown" | "csv" | "text" | "none";

/** How the client tells a file's kind, from its type and the name's extension. */
export function previewKind(name: string, contentType: string, clip?: unknown): PreviewKind {
  if (clip && typeof clip === "object") {
    return (clip as { kind?: unknown }).kind === "video_clip" ? "video" : "audio_clip";
  }
  const t = baseType(contentType);
  const e = ext(name);
  const loose = t === "" || t === "application/octet-stream";
  if (t === "image/svg+xml" || e === "svg") return "svg";
  if (IMAGE_TYPES.some((s) => t === `image/${s}`) || (loose && IMAGE_TYPES.includes(e))) {
    return "image";
  }
  if (t === "application/pdf" || e === "pdf") return "pdf";
  if (t.startsWith("video/") || (loose && VIDEO_EXT.includes(e))) return "video";
  if (t.startsWith("audio/") || (loose && AUDIO_EXT.includes(e))) return "audio";
  if (t === "text/markdown" || t === "text/x-markdown" || MARKDOWN_EXT.includes(e)) {
    return "markdown";
  }
  if (t === "text/csv" || t === "text/tab-separated-values" || e === "csv" || e === "tsv") {
    return "csv";
  }
  if (
    t.startsWith("text/") ||
    TEXT_APP.some((s) => t === `application/${s}`) ||
    TEXT_EXT.includes(e) ||
    TEXT_NAMES.includes(name.trim().toLowerCase())
  ) {
    return "text";
  }
  return "none";
}

const textual = (k: PreviewKind) => k === "text" || k === "markdown" || k === "csv";

/** What the server renders a preview of: text (by extension first), a PDF, or nothing. */
export function serverPreviewKind(f: StoredFile): "text" | "pdf" | null {
  if (f.clip) return null;
  if (textual(previewKind(f.name, ""))) return "text";
  const k = previewKind(f.name, f.contentType);
  if (textual(k)) return "text";
  return k === "pdf" ? "pdf" : null;
}

type Look =
  "image" | "video" | "audio" | "pdf" | "sheet" | "slides" | "zip" | "doc" | "code" | "file";

export function lookOf(f: Pick<StoredFile, "name" | "contentType" | "clip">): Look {
  const k = previewKind(f.name, f.contentType, f.clip);
  const t = baseType(f.contentType);
  const e = ext(f.name);
  if (k === "image" || k === "svg") return "image";
  if (k === "video") return "video";
  if (k === "audio" || k === "audio_clip") return "audio";
  if (k === "pdf") return "pdf";
  if (k === "csv" || ["xls", "xlsx", "ods", "numbers"].includes(e) || t.includes("spreadsheet")) {
    return "sheet";
  }
  if (["ppt", "pptx", "key", "odp"].includes(e) || t.includes("presentation")) return "slides";
  if (
    ["zip", "gz", "tgz", "tar", "rar", "7z"].includes(e) ||
    ["application/zip", "application/x-7z", "application/x-rar", "application/x-tar"].some((z) =>
      t.startsWith(z),
    ) ||
    t === "application/x-gzip"
  ) {
    return "zip";
  }
  if (
    k === "markdown" ||
    ["doc", "docx", "odt", "rtf", "pages", "txt", "epub"].includes(e) ||
    t.includes("wordprocessing")
  ) {
    return "doc";
  }
  if (k === "text") return "code";
  return "file";
}

/** The finder's categories. */
export const CATEGORIES = [
  "image",
  "pdf",
  "document",
  "spreadsheet",
  "presentation",
  "video",
  "audio",
  "code",
  "archive",
  "other",
] as const;

export function categoryOf(f: StoredFile): (typeof CATEGORIES)[number] {
  const look = lookOf(f);
  const map: Record<Look, (typeof CATEGORIES)[number]> = {
    image: "image",
    pdf: "pdf",
    doc: "document",
    sheet: "spreadsheet",
    slides: "presentation",
    video: "video",
    audio: "audio",
    code: "code",
    zip: "archive",
    file: "other",
  };
  return map[look];
}

/** The Files page's types and the storage usage's kinds. */
export const TYPES = ["image", "video", "audio", "document", "code", "other"] as const;

export function typeOf(f: StoredFile): (typeof TYPES)[number] {
  const look = lookOf(f);
  if (look === "image" || look === "video" || look === "audio" || look === "code") return look;
  if (look === "pdf" || look === "doc" || look === "sheet" || look === "slides") return "document";
  return "other";
}

// ---- Signed addresses ----

/** How long an address handed out works. */
export const ADDRESS_TTL_MS = 24 * 3_600_000;

function signature(key: Buffer, payload: string): string {
  return createHmac("sha256", key).update(payload).digest("base64url");
}

const payload = (what: string, fileId: string, version: number, exp: number) =>
  `${what}:${fileId}:${version}:${exp}`;

/** An address of a file's bytes (what: "content") or its poster (what: "poster"). */
export function signedAddress(
  state: State,
  base: string,
  what: "content" | "poster",
  fileId: string,
  version: number,
): string {
  const exp = Date.now() + ADDRESS_TTL_MS;
  const sig = signature(fileExtras(state).addressKey, payload(what, fileId, version, exp));
  const q = new URLSearchParams({ v: String(version), exp: String(exp), sig });
  return `${base}/api/files/${encodeURIComponent(fileId)}/${what}?${q.toString()}`;
}

/** The version an address names, or why it doesn't work. */
export function checkAddress(
  state: State,
  what: "content" | "poster",
  fileId: string,
  query: URLSearchParams,
): { version: number } | { refused: string } {
  const version = Number(query.get("v"));
  const exp = Number(query.get("exp"));
  const given = Buffer.from(query.get("sig") ?? "");
  if (!Number.isInteger(version) || !Number.isFinite(exp)) {
    return { refused: "That file address isn't valid." };
  }
  const good = Buffer.from(
    signature(fileExtras(state).addressKey, payload(what, fileId, version, exp)),
  );
  if (given.length !== good.length || !timingSafeEqual(given, good)) {
    return { refused: "That file address isn't valid, or it has expired." };
  }
  if (exp < Date.now()) return { refused: "That file address has expired." };
  return { version };
}

// ---- Records ----

export function clipView(state: State, f: StoredFile, base: string) {
  if (!f.clip) return null;
  return {
    transcript: null,
    transcriptStatus: null,
    transcriptEngine: null,
    ...f.clip,
    posterUrl: f.poster ? signedAddress(state, base, "poster", f.id, 1) : null,
  };
}

/** What a message carries of a file (the same for every reader). */
export function attachmentView(state: State, f: StoredFile, base: string) {
  const cur = currentVersion(f);
  const url = signedAddress(state, base, "content", f.id, cur.number);
  const kind = previewKind(f.name, f.contentType, f.clip);
  const clip = clipView(state, f, base);
  return {
    id: f.id,
    name: f.name,
    contentType: f.contentType,
    size: f.size,
    url,
    thumbnailUrl: kind === "image" || kind === "svg" ? url : (clip?.posterUrl ?? null),
    version: cur.number,
    comments: f.comments?.length ?? 0,
    ...(clip ? { clip } : {}),
  };
}

/** The file record one member reads (GET /api/files, info). */
export function fileRecord(
  state: State,
  f: StoredFile,
  me: MemberRec,
  base: string,
  workingLinks: number,
) {
  return {
    ...attachmentView(state, f, base),
    roomId: f.roomIds[0] ?? null,
    messageId: f.messageId ?? null,
    threadRootId: f.threadRootId ?? null,
    uploadedBy: f.uploadedBy,
    createdAt: f.createdAt,
    viewedAt: f.viewedAt?.[me.id] ?? null,
    publicLinks: workingLinks,
    canShare: canShare(state, f, me),
    canDelete: canDeleteFile(f, me),
    clip: clipView(state, f, base),
  };
}

/** Messages carry a copy of their files; keeps those copies in step after a change. */
export function refreshAttachments(state: State, f: StoredFile, base: string) {
  const changed = [];
  for (const m of state.messages) {
    const list = m.attachments as { id?: string }[];
    const at = list.findIndex((a) => a?.id === f.id);
    if (at < 0) continue;
    list[at] = attachmentView(state, f, base);
    changed.push(m);
  }
  return changed;
}

export function addFileEvent(
  state: State,
  f: StoredFile,
  kind: string,
  actorId: string,
  version: number | null,
  reason: string | null = null,
): void {
  const at = now();
  (f.events ??= []).push({
    id: `fe-${randomBytes(6).toString("hex")}`,
    kind,
    actorId,
    version,
    at,
    reason,
  });
  addWorkspaceEvent(state, f.workspaceId, kind, actorId, f.name, reason);
}

export function addWorkspaceEvent(
  state: State,
  workspaceId: string,
  kind: string,
  actorId: string,
  fileName: string,
  reason: string | null = null,
): void {
  fileExtras(state).events.push({
    id: `we-${randomBytes(6).toString("hex")}`,
    workspaceId,
    kind,
    actorId,
    fileName,
    at: now(),
    reason,
  });
}
