import { ApiError } from "./errors";
import { httpFetch, newXhr } from "./http";
import {
  authHeaders,
  notifyUnauthorized,
  parseBody,
  replyError,
  unreachableError,
  type Method,
} from "./request";

/** What the clip recorder attaches to a recorded file until it is uploaded. */
export interface ClipData {
  meta: {
    kind: "audio_clip" | "video_clip";
    durationMs: number;
    waveform: number[];
    transcript: string | null;
  };
  poster?: Blob | null;
}

const clips = new WeakMap<Blob, ClipData>();

/** Marks a recorded file as a clip, so its upload goes to the clips endpoint with its metadata. */
export function attachClip(file: Blob, clip: ClipData): void {
  clips.set(file, clip);
}

export function clipOf(file: Blob): ClipData | undefined {
  return clips.get(file);
}

export interface UploadOptions {
  /** Message text; sent only when it has more than white space. */
  body?: string;
  parentId?: string | null;
  /** Files already on the server to attach as well. */
  fileIds?: string[];
  /** The sender confirmed sharing into a wider room. */
  confirmWider?: boolean;
  signal?: AbortSignal;
}

const EXTENSIONS: Record<string, string> = {
  "image/png": "png",
  "image/jpeg": "jpg",
  "image/gif": "gif",
  "image/webp": "webp",
  "image/heic": "heic",
  "image/svg+xml": "svg",
  "application/pdf": "pdf",
  "text/plain": "txt",
  "audio/mpeg": "mp3",
  "audio/webm": "webm",
  "video/mp4": "mp4",
  "video/webm": "webm",
};

function extensionFor(type: string): string {
  const known = EXTENSIONS[type];
  if (known) return known;
  const sub = type.split("/")[1] ?? "";
  return sub.replace(/[^a-z0-9]/g, "").slice(0, 8);
}

/** The name a file is sent under: its trimmed name, or "image"/"file" with an extension from its type. */
export function fileDisplayName(file: Blob): string {
  const name = file instanceof File ? file.name.trim() : "";
  if (name) return name;
  const type = file.type.split(";")[0]!.trim().toLowerCase();
  const stem = type.startsWith("image/") ? "image" : "file";
  const ext = type ? extensionFor(type) : "";
  return ext ? `${stem}.${ext}` : stem;
}

export const UPLOAD_CANCELLED = "Upload cancelled.";
export const TOO_BIG = "That's bigger than this server accepts.";

export function buildUploadForm(
  files: Blob[],
  options: UploadOptions,
): { path: string; form: FormData } {
  const form = new FormData();
  const clip = files.length === 1 ? clipOf(files[0]!) : undefined;
  const text = options.body?.trim() ?? "";
  if (text) form.append("body", options.body!);
  if (options.parentId) form.append("parentId", options.parentId);
  if (options.fileIds && options.fileIds.length > 0)
    form.append("fileIds", options.fileIds.join(","));
  if (options.confirmWider) form.append("confirmWider", "1");
  if (clip) form.append("clip", JSON.stringify(clip.meta));
  for (const file of files) form.append("file", file, fileDisplayName(file));
  if (clip?.poster) form.append("poster", clip.poster, "poster.jpg");
  return { path: clip ? "clips" : "files", form };
}

/** Where a form goes: the server and the account's auth. */
export interface FormTarget {
  server: string;
  token?: string | null;
  workspaceId?: string | null;
}

export interface SendFormOptions {
  signal?: AbortSignal;
  /** Called with loaded / total while the length is known, and with 1 on success. */
  onProgress?: (fraction: number) => void;
}

/**
 * Posts a multipart form with upload progress: every file upload (messages, clips, new versions)
 * goes through here. Cancelling the signal rejects with "Upload cancelled.".
 */
export function sendUploadForm<T = unknown>(
  target: FormTarget,
  path: string,
  form: FormData,
  options: SendFormOptions = {},
): Promise<T> {
  const { server, token, workspaceId } = target;
  const { signal, onProgress } = options;
  return new Promise<T>((resolve, reject) => {
    if (signal?.aborted) {
      reject(new ApiError(UPLOAD_CANCELLED, 0));
      return;
    }
    const xhr = newXhr();
    const onAbortSignal = () => xhr.abort();
    const done = () => signal?.removeEventListener("abort", onAbortSignal);
    xhr.open("POST", server + path);
    for (const [name, value] of Object.entries(authHeaders(token, workspaceId))) {
      xhr.setRequestHeader(name, value);
    }
    xhr.upload.onprogress = (event) => {
      if (event.lengthComputable && event.total > 0) onProgress?.(event.loaded / event.total);
    };
    xhr.onload = () => {
      done();
      const body = parseBody(xhr.responseText);
      if (xhr.status >= 200 && xhr.status < 300) {
        onProgress?.(1);
        resolve(body as T);
        return;
      }
      if (xhr.status === 401 && token) notifyUnauthorized(server);
      if (xhr.status === 413) {
        reject(new ApiError(TOO_BIG, 413, replyError(413, body).data));
        return;
      }
      reject(replyError(xhr.status, body));
    };
    xhr.onerror = () => {
      done();
      reject(unreachableError(server));
    };
    xhr.onabort = () => {
      done();
      reject(new ApiError(UPLOAD_CANCELLED, 0));
    };
    signal?.addEventListener("abort", onAbortSignal);
    xhr.send(form);
  });
}

/** Posts files into a conversation with progress; cancelling the signal rejects with "Upload cancelled.". */
export function uploadFiles<T = unknown>(
  server: string,
  token: string | null | undefined,
  workspaceId: string | null | undefined,
  roomId: string,
  files: Blob[],
  options: UploadOptions = {},
  onProgress?: (fraction: number) => void,
): Promise<T> {
  const { path, form } = buildUploadForm(files, options);
  return sendUploadForm<T>(
    { server, token, workspaceId },
    `/api/rooms/${encodeURIComponent(roomId)}/${path}`,
    form,
    { signal: options.signal, onProgress },
  );
}

interface FormOptions {
  notify401: boolean;
  withData: boolean;
}

async function sendForm<T>(
  server: string,
  token: string | null | undefined,
  workspaceId: string | null | undefined,
  method: Method,
  path: string,
  form: FormData,
  options: FormOptions,
): Promise<T> {
  let response: Response;
  try {
    response = await httpFetch(server + path, {
      method,
      headers: authHeaders(token, workspaceId),
      body: form,
    });
  } catch {
    throw unreachableError(server);
  }
  let text = "";
  try {
    text = await response.text();
  } catch {
    // An unreadable body counts as empty.
  }
  const body = parseBody(text);
  if (!response.ok) {
    if (options.notify401 && response.status === 401 && token) notifyUnauthorized(server);
    throw replyError(response.status, body, options.withData);
  }
  return body as T;
}

function pictureExtension(type: string): string {
  if (type === "image/webp") return "webp";
  if (type === "image/png") return "png";
  return "jpg";
}

/** Puts a picture (a photo, logo or agent picture) as the one `file` part of a form. */
export function uploadPicture<T = unknown>(
  server: string,
  token: string | null | undefined,
  workspaceId: string | null | undefined,
  path: string,
  picture: Blob,
): Promise<T> {
  const form = new FormData();
  form.append("file", picture, `picture.${pictureExtension(picture.type)}`);
  return sendForm<T>(server, token, workspaceId, "PUT", path, form, {
    notify401: true,
    withData: false,
  });
}

/** Adds a custom emoji. A 401 here does not sign the device out. */
export function addCustomEmoji<T = unknown>(
  server: string,
  token: string | null | undefined,
  workspaceId: string | null | undefined,
  name: string,
  file: Blob,
  fileName?: string,
): Promise<T> {
  const form = new FormData();
  form.append("name", name);
  form.append("file", file, fileName?.trim() || fileDisplayName(file));
  return sendForm<T>(server, token, workspaceId, "POST", "/api/emoji", form, {
    notify401: false,
    withData: true,
  });
}
