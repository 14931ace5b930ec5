// Files sent into conversations: one multipart reader capped at the workspace's upload limit
// (413 beyond it), files already in the workspace by `fileIds` with the wider-sharing check
// (409 until `confirmWider`), clips with their metadata and poster, and a control hook that
// holds uploads open.
import type { IncomingMessage } from "node:http";
import type { Controls } from "./control.ts";
import { attachmentView, filesOf, versionsOf, type StoredFile } from "./fileStore.ts";
import { HttpError, Layered, field, readMultipart, type Ctx, type Router } from "./http.ts";
import { serverAddress } from "./messages.ts";
import { followOnReply } from "./inbox.ts";
import type { Realtime } from "./realtime.ts";
import { conversationFor, inWorkspace } from "./rest.ts";
import { addMessage, newId, type ConversationRec, type State } from "./state.ts";
import { capabilities } from "./views.ts";

interface UploadExtras {
  /** While set, uploads wait (after their bytes arrived) until released. */
  holding: boolean;
  waiting: (() => void)[];
}

const byState = new WeakMap<State, UploadExtras>();

export function uploadExtras(state: State): UploadExtras {
  let x = byState.get(state);
  if (!x) {
    x = { holding: false, waiting: [] };
    byState.set(state, x);
  }
  return x;
}

const FILES_PER_MESSAGE = 10;
/** What a form may carry around its files (field values, part headers). */
const FORM_OVERHEAD = 64 * 1024;
/** The cap when the workspace sets no upload limit. */
const NO_LIMIT_CAP = 100 * 1024 * 1024;

/** The upload limit of a workspace in bytes; 0 means none. */
export function uploadLimit(state: State, workspaceId: string): number {
  const ws = state.workspaces.find((w) => w.id === workspaceId);
  const limit = ws ? Number(capabilities(state, ws).maxUploadBytes) : 0;
  return Number.isFinite(limit) && limit > 0 ? limit : 0;
}

/**
 * Reads a form of at most `files` files under the workspace's limit (and `maxBytes` per file
 * when given): the whole body is capped before it is parsed, and each file is checked again.
 * Other areas' uploads (profile photos…) use this too.
 */
export async function readUpload(
  state: State,
  workspaceId: string,
  req: IncomingMessage,
  files = FILES_PER_MESSAGE,
  maxBytes = 0,
) {
  const workspace = uploadLimit(state, workspaceId);
  const limit = maxBytes > 0 && (workspace === 0 || maxBytes < workspace) ? maxBytes : workspace;
  const cap = limit > 0 ? limit * files + FORM_OVERHEAD : NO_LIMIT_CAP;
  const form = await readMultipart(req, cap);
  if (limit > 0) {
    const big = form.parts.find((p) => p.fileName !== null && p.data.length > limit);
    if (big) throw new HttpError(413, `${big.fileName} is over the upload limit.`);
  }
  return form;
}

const CLIP_KINDS = ["audio_clip", "video_clip"];
const WAVEFORM_MAX = 256;
const TRANSCRIPT_MAX = 20_000;

/** The clip metadata a recorder sends ({kind, durationMs, waveform, transcript}), checked. */
export function clipDetails(text: string): Record<string, unknown> {
  let meta: unknown;
  try {
    meta = JSON.parse(text);
  } catch {
    meta = null;
  }
  if (!meta || typeof meta !== "object" || Array.isArray(meta)) {
    throw new HttpError(400, "That clip has no details.");
  }
  const m = meta as Record<string, unknown>;
  if (!CLIP_KINDS.includes(String(m.kind))) {
    throw new HttpError(400, "A clip is an audio_clip or a video_clip.");
  }
  const duration = Number(m.durationMs);
  if (!Number.isFinite(duration) || duration < 0) {
    throw new HttpError(400, "durationMs must be a length in milliseconds.");
  }
  const wave = m.waveform ?? [];
  if (
    !Array.isArray(wave) ||
    wave.length > WAVEFORM_MAX ||
    wave.some((v) => typeof v !== "number" || !Number.isFinite(v))
  ) {
    throw new HttpError(400, "waveform must be a list of numbers.");
  }
  const transcript =
    typeof m.transcript === "string" ? m.transcript.slice(0, TRANSCRIPT_MAX) : null;
  const engine = typeof m.transcriptEngine === "string" ? m.transcriptEngine.slice(0, 100) : null;
  return {
    kind: m.kind,
    durationMs: Math.round(duration),
    waveform: wave,
    transcript: transcript?.trim() ? transcript : null,
    transcriptStatus: null,
    transcriptEngine: transcript?.trim() ? engine : null,
  };
}

export class UploadsStandin {
  constructor(
    private readonly controls: Controls,
    private readonly realtime: Realtime,
  ) {}

  private get state(): State {
    return this.controls.state;
  }

  private get x(): UploadExtras {
    return uploadExtras(this.state);
  }

  /** Who would newly see a file shared into `room`: its members that none of its rooms had. */
  private widens(file: StoredFile, room: ConversationRec): boolean {
    const st = this.state;
    const seen = new Set<string>();
    for (const id of file.roomIds) {
      const c = st.conversations.find((x) => x.id === id);
      if (c && c.kind === "room" && !c.private) return false;
      for (const m of c?.memberIds ?? []) seen.add(m);
    }
    if (room.kind === "room" && !room.private) return true;
    return room.memberIds.some((m) => !seen.has(m));
  }

  private hold(): Promise<void> {
    if (!this.x.holding) return Promise.resolve();
    return new Promise((resolve) => this.x.waiting.push(resolve));
  }

  api(below: Router): Router {
    const r = new Layered(below);

    const upload = (clip: boolean) => async (ctx: Ctx) => {
      const st = this.state;
      let at;
      let room;
      try {
        at = inWorkspace(st, ctx);
        room = conversationFor(st, at, ctx.params.roomId!);
      } catch (error) {
        ctx.req.resume();
        throw error;
      }
      const form = await readUpload(st, at.ws.id, ctx.req);
      if (capabilities(st, at.ws).files !== true) {
        throw new HttpError(400, "File storage isn't set up. Ask a workspace owner.");
      }
      if (!room.memberIds.includes(at.me.id)) throw new HttpError(403, "You can't post here.");
      if (room.archivedAt) throw new HttpError(409, "This conversation is archived.");
      const parts = form.files("file");
      const ids = form
        .text("fileIds")
        .split(",")
        .map((id) => id.trim())
        .filter(Boolean);
      const existing = [...new Set(ids)].map((id) => {
        const f = filesOf(this.state).find((x) => x.id === id && x.workspaceId === at.ws.id);
        if (!f) throw new HttpError(404, "One of those files isn't here any more.");
        return f;
      });
      if (parts.length + existing.length === 0) throw new HttpError(400, "Add a file to send.");
      if (parts.length + existing.length > FILES_PER_MESSAGE) {
        throw new HttpError(400, "Up to 10 files per message.");
      }
      if (clip && (parts.length !== 1 || existing.length)) {
        throw new HttpError(400, "A clip goes out on its own.");
      }
      const wider = existing.filter((f) => this.widens(f, room));
      if (wider.length && form.text("confirmWider") !== "1") {
        const names = wider.map((f) => f.name).join(", ");
        const where = room.kind === "room" ? `#${room.name}` : "this conversation";
        throw new HttpError(
          409,
          `${names} will be seen by people in ${where} who can't see ${wider.length === 1 ? "it" : "them"} now.`,
        );
      }
      const parentId = form.text("parentId") || null;
      const parent = parentId
        ? st.messages.find((m) => m.id === parentId && m.roomId === room.id)
        : undefined;
      if (parentId && !parent) throw new HttpError(404, "That thread isn't here.");
      const body = form.text("body").trim();
      if (body.length > 4000) throw new HttpError(400, "A message is 1 to 4,000 characters.");
      const clipMeta = clip ? clipDetails(form.text("clip")) : undefined;
      const poster = clip ? form.file("poster") : null;
      await this.hold();
      const now = new Date().toISOString();
      const made = parts.map((p) => {
        const f: StoredFile = {
          id: newId(st, "file"),
          workspaceId: at.ws.id,
          name: p.fileName || "file",
          contentType: p.contentType || "application/octet-stream",
          size: p.data.length,
          data: p.data,
          uploadedBy: at.me.id,
          roomIds: [room.id],
          createdAt: now,
          ...(clipMeta ? { clip: clipMeta } : {}),
          poster: poster
            ? { contentType: poster.contentType || "image/jpeg", data: poster.data }
            : null,
        };
        versionsOf(f);
        filesOf(st).push(f);
        return f;
      });
      for (const f of existing) if (!f.roomIds.includes(room.id)) f.roomIds.push(room.id);
      const message = addMessage(st, room, at.me, body, now, parentId);
      const base = serverAddress(ctx);
      for (const f of made) {
        f.messageId = message.id;
        f.threadRootId = parentId;
      }
      message.attachments = [...made, ...existing].map((f) => attachmentView(st, f, base));
      if (parent) {
        parent.replyCount += 1;
        parent.lastReplyAt = message.createdAt;
        parent.replyAuthorIds = [
          at.me.id,
          ...parent.replyAuthorIds.filter((id) => id !== at.me.id),
        ].slice(0, 3);
        followOnReply(st, parent, message);
      }
      this.realtime.tell(room, { type: "message.created", message });
      return message;
    };
    r.on("POST", "/api/rooms/:roomId/files", upload(false), { ownBody: true });
    r.on("POST", "/api/rooms/:roomId/clips", upload(true), { ownBody: true });

    return r;
  }

  control(below: Router): Router {
    const r = new Layered(below);

    // {hold: true} keeps uploads open after their bytes arrive; false lets the held ones finish.
    r.on("PUT", "/_control/uploads/hold", ({ body }) => {
      this.x.holding = field(body, "hold") === true;
      if (!this.x.holding) this.release();
      return { holding: this.x.holding };
    });

    r.on("POST", "/_control/uploads/release", () => ({ released: this.release() }));

    r.on("GET", "/_control/uploads", () => ({
      holding: this.x.holding,
      waiting: this.x.waiting.length,
      files: filesOf(this.state).map((f) => ({
        id: f.id,
        workspaceId: f.workspaceId,
        name: f.name,
        contentType: f.contentType,
        size: f.size,
        uploadedBy: f.uploadedBy,
        roomIds: f.roomIds,
        createdAt: f.createdAt,
        messageId: f.messageId ?? null,
        version: f.version ?? 1,
        bytes: f.data.length,
        ...(f.clip ? { clip: f.clip, poster: f.poster ? f.poster.data.length : null } : {}),
      })),
    }));

    // {workspaceId?, roomId or roomName, email, name, contentType?, text?}: a file already in
    // the workspace, shared into that room by that person.
    r.on("POST", "/_control/uploads/file", ({ body }) => {
      const st = this.state;
      const workspaceId = String(field(body, "workspaceId") ?? "w-atlas");
      const room = st.conversations.find(
        (c) =>
          c.workspaceId === workspaceId &&
          (c.id === field(body, "roomId") || (!!c.name && c.name === field(body, "roomName"))),
      );
      if (!room) throw new HttpError(404, "No such room in that workspace.");
      const user = st.users.find((u) => u.email === String(field(body, "email") ?? ""));
      const me = st.members.find((m) => m.workspaceId === workspaceId && m.userId === user?.id);
      if (!me) throw new HttpError(404, "No such member.");
      const data = Buffer.from(String(field(body, "text") ?? "Stand-in file.\n"));
      const f: StoredFile = {
        id: newId(st, "file"),
        workspaceId,
        name: String(field(body, "name") ?? "notes.txt"),
        contentType: String(field(body, "contentType") ?? "text/plain"),
        size: data.length,
        data,
        uploadedBy: me.id,
        roomIds: [room.id],
        createdAt: new Date().toISOString(),
      };
      filesOf(st).push(f);
      const { data: _d, ...rest } = f;
      return rest;
    });

    return r;
  }

  private release(): number {
    const waiting = this.x.waiting.splice(0);
    for (const go of waiting) go();
    return waiting.length;
  }
}
