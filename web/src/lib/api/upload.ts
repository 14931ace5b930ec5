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
  "image/jpeg": "jpg",
  "image/svg+xml": "svg",
  "text/plain": "txt",
  "text/markdown": "md",
  "audio/mpeg": "mp3",
  "application/octet-stream": "bin",
};

function extensionFor(type: string): string {
  const base = type.split(";")[0]!.trim().toLowerCase();
  if (!base) return "";
  const known = EXTENSIONS[base];
  if (known) return known;
  const sub = base.split("/")[1] ?? "";
  const clean = sub.replace(/^x-/, "").replace(/[^a-z0-9]/g, "");
  return clean.slice(0, 8);
}

/** The name a file is sent under: its trimmed name, or "image"/"file" with an extension from its type. */
export function fileDisplayName(file: Blob): string {
  const name = file instanceof File ? file.name.trim() : "";
  if (name) return name;
  const stem = file.type.startsWith("image/") ? "image" : "file";
  const ext = extensionFor(file.type);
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
  const url = `${server}/api/rooms/${encodeURIComponent(roomId)}/${path}`;
  return new Promise<T>((resolve, reject) => {
    const { signal } = options;
    if (signal?.aborted) {
      reject(new ApiError(UPLOAD_CANCELLED, 0));
      return;
    }
    const xhr = newXhr();
    const onAbortSignal = () => xhr.abort();
    const done = () => signal?.removeEventListener("abort", onAbortSignal);
    xhr.open("POST", url);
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
