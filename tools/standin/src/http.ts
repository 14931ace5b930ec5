import type { IncomingMessage, ServerResponse } from "node:http";

export class HttpError extends Error {
  readonly status: number;
  constructor(status: number, message: string) {
    super(message);
    this.status = status;
  }
}

export type Params = Record<string, string>;

export interface Ctx {
  req: IncomingMessage;
  res: ServerResponse;
  method: string;
  path: string;
  query: URLSearchParams;
  params: Params;
  body: unknown;
}

export type Handler = (ctx: Ctx) => unknown | Promise<unknown>;

export interface RouteOptions {
  /** The handler reads the request body itself (uploads, with their own size limit). */
  ownBody?: boolean;
}

interface Route {
  method: string;
  parts: string[];
  handler: Handler;
  options: RouteOptions;
}

export interface Match {
  handler: Handler;
  params: Params;
  options: RouteOptions;
}

/** A small method-and-path router; ":name" segments become params. */
export class Router {
  private routes: Route[] = [];

  on(method: string, pattern: string, handler: Handler, options: RouteOptions = {}): this {
    this.routes.push({ method, parts: pattern.split("/").filter(Boolean), handler, options });
    return this;
  }

  match(method: string, path: string): Match | null {
    const parts = path.split("/").filter(Boolean);
    for (const route of this.routes) {
      if (route.method !== method || route.parts.length !== parts.length) continue;
      const params: Params = {};
      let ok = true;
      route.parts.forEach((p, i) => {
        const value = parts[i]!;
        if (!p.startsWith(":")) ok &&= p === value;
        else {
          // A broken escape names nothing: the route doesn't match, rather than failing.
          try {
            params[p.slice(1)] = decodeURIComponent(value);
          } catch {
            ok = false;
          }
        }
      });
      if (ok) return { handler: route.handler, params, options: route.options };
    }
    return null;
  }
}

/** Routes of its own first, then those of the router below. */
export class Layered extends Router {
  constructor(private readonly below: Router) {
    super();
  }

  override match(method: string, path: string): Match | null {
    return super.match(method, path) ?? this.below.match(method, path);
  }
}

const MAX_BODY = 1 << 20;

/** One part of a multipart form: a text field, or a file with its name and bytes. */
export interface FormPart {
  name: string;
  fileName: string | null;
  contentType: string;
  data: Buffer;
}

/** A multipart/form-data body, as the parts came. */
export class FormBody {
  constructor(readonly parts: FormPart[]) {}

  text(name: string): string {
    const part = this.parts.find((p) => p.name === name && p.fileName === null);
    return part ? part.data.toString("utf8") : "";
  }

  file(name: string): FormPart | null {
    return this.parts.find((p) => p.name === name && p.fileName !== null) ?? null;
  }

  files(name: string): FormPart[] {
    return this.parts.filter((p) => p.name === name && p.fileName !== null);
  }
}

/** A reply that isn't JSON: bytes with their type (pictures the client shows, downloads). */
export class RawReply {
  constructor(
    readonly contentType: string,
    readonly data: Buffer,
    readonly headers: Record<string, string> = {},
    /** 206 for a part of the bytes. */
    readonly status = 200,
  ) {}
}

const BOUNDARY = /boundary=(?:"([^"]+)"|([^;\s]+))/i;

function parseMultipart(body: Buffer, type: string): FormBody {
  const match = BOUNDARY.exec(type);
  const boundary = match?.[1] ?? match?.[2];
  if (!boundary) throw new HttpError(400, "That form has no boundary.");
  const marker = Buffer.from(`--${boundary}`);
  const parts: FormPart[] = [];
  let at = body.indexOf(marker);
  while (at >= 0) {
    const start = at + marker.length;
    // "--" after the marker ends the form.
    if (body.subarray(start, start + 2).toString() === "--") break;
    const next = body.indexOf(marker, start);
    if (next < 0) break;
    const chunk = body.subarray(start + 2, next - 2); // CRLF after the marker and before the next
    const split = chunk.indexOf("\r\n\r\n");
    if (split >= 0) {
      const head = chunk.subarray(0, split).toString("utf8");
      const disposition = /content-disposition:([^\r\n]*)/i.exec(head)?.[1] ?? "";
      const name = /\bname="([^"]*)"/i.exec(disposition)?.[1];
      const fileName = /\bfilename="([^"]*)"/i.exec(disposition)?.[1] ?? null;
      const contentType = /content-type:\s*([^\r\n]*)/i.exec(head)?.[1]?.trim() ?? "";
      if (name !== undefined) {
        parts.push({ name, fileName, contentType, data: Buffer.from(chunk.subarray(split + 4)) });
      }
    }
    at = next;
  }
  return new FormBody(parts);
}

/**
 * The whole body, at most `limit` bytes. A longer one is read to its end and thrown away
 * (so the client gets the 413 rather than a cut connection).
 */
function collect(req: IncomingMessage, limit: number): Promise<Buffer> {
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = [];
    let size = 0;
    let tooBig = Number(req.headers["content-length"]) > limit;
    req.on("data", (chunk: Buffer) => {
      size += chunk.length;
      if (size > limit) tooBig = true;
      if (!tooBig) chunks.push(chunk);
    });
    req.on("end", () =>
      tooBig ? reject(new HttpError(413, "That's too big.")) : resolve(Buffer.concat(chunks)),
    );
    req.on("error", reject);
  });
}

/** A multipart form of at most `limit` bytes, parts kept as bytes; 413 beyond the limit. */
export async function readMultipart(req: IncomingMessage, limit: number): Promise<FormBody> {
  const type = req.headers["content-type"] ?? "";
  if (!type.toLowerCase().startsWith("multipart/form-data")) {
    await collect(req, MAX_BODY).catch(() => undefined);
    throw new HttpError(400, "Send the files as a multipart form.");
  }
  return parseMultipart(await collect(req, limit), type);
}

export async function readBody(req: IncomingMessage): Promise<unknown> {
  const all = await collect(req, MAX_BODY);
  const size = all.length;
  if (size === 0) return undefined;
  const type = req.headers["content-type"] ?? "";
  if (type.toLowerCase().startsWith("multipart/form-data")) {
    return parseMultipart(all, type);
  }
  const text = all.toString("utf8");
  if (!type.includes("application/json")) return text;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    throw new HttpError(400, "That request body isn't valid JSON.");
  }
}

export function sendJson(res: ServerResponse, status: number, value: unknown): void {
  const text = value === undefined ? "" : JSON.stringify(value);
  res.writeHead(status, {
    "Content-Type": "application/json; charset=utf-8",
    "Cache-Control": "no-store",
  });
  res.end(text);
}

export function field(body: unknown, name: string): unknown {
  return body && typeof body === "object" ? (body as Record<string, unknown>)[name] : undefined;
}

export function text(body: unknown, name: string): string {
  const value = field(body, name);
  return typeof value === "string" ? value : "";
}
