import { ApiError } from "./errors";
import { httpFetch } from "./http";
import { serverHost } from "./server";

export type Method = "GET" | "POST" | "PUT" | "PATCH" | "DELETE";

export const ACCEPT = "application/json; pellmora-features=run-leases";

type UnauthorizedListener = (server: string) => void;
const unauthorizedListeners = new Set<UnauthorizedListener>();

/** Adds a listener called with the server address whenever a request with a token gets a 401. Returns its removal. */
export function onUnauthorized(listener: UnauthorizedListener): () => void {
  unauthorizedListeners.add(listener);
  return () => {
    unauthorizedListeners.delete(listener);
  };
}

export function notifyUnauthorized(server: string): void {
  for (const listener of [...unauthorizedListeners]) {
    try {
      listener(server);
    } catch (error) {
      console.error("Pellmora: a sign-out listener failed", error);
    }
  }
}

export function unreachableError(server: string): ApiError {
  return new ApiError(
    `Can't reach ${serverHost(server)}. Check the address and your connection.`,
    0,
  );
}

/** The headers every server request carries. The token never goes anywhere else. */
export function authHeaders(
  token: string | null | undefined,
  workspaceId: string | null | undefined,
): Record<string, string> {
  const headers: Record<string, string> = { Accept: ACCEPT };
  if (token) headers.Authorization = `Bearer ${token}`;
  if (workspaceId) headers["X-Workspace-Id"] = workspaceId;
  return headers;
}

/** Parses a reply body; anything that is not JSON counts as an empty object. */
export function parseBody(text: string): unknown {
  if (!text) return {};
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return {};
  }
}

function asRecord(value: unknown): Record<string, unknown> {
  return value !== null && typeof value === "object" && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : {};
}

/** The error for a reply that is not 2xx: the server's own `error` text, else its status. */
export function replyError(status: number, body: unknown, withData = true): ApiError {
  const data = asRecord(body);
  const text = typeof data.error === "string" && data.error ? data.error : null;
  return new ApiError(text ?? `The server answered ${status}.`, status, withData ? data : {});
}

async function readText(response: Response): Promise<string> {
  try {
    return await response.text();
  } catch {
    return "";
  }
}

export interface RequestOptions {
  /** Lets the request outlive the page: for what must still be sent when the window closes. */
  keepalive?: boolean;
}

/** One JSON request to a Pellmora server. */
export async function request<T = unknown>(
  server: string,
  token: string | null | undefined,
  workspaceId: string | null | undefined,
  method: Method,
  path: string,
  body?: unknown,
  options: RequestOptions = {},
): Promise<T> {
  const headers = authHeaders(token, workspaceId);
  const init: RequestInit = { method, headers };
  if (options.keepalive) init.keepalive = true;
  if (body !== undefined) {
    headers["Content-Type"] = "application/json";
    init.body = JSON.stringify(body);
  }
  let response: Response;
  try {
    response = await httpFetch(server + path, init);
  } catch {
    throw unreachableError(server);
  }
  const parsed = parseBody(await readText(response));
  if (!response.ok) {
    if (response.status === 401 && token) notifyUnauthorized(server);
    throw replyError(response.status, parsed);
  }
  return parsed as T;
}

/** Builds "?a=1&b=2" from the given fields, leaving out empty ones; "" when nothing remains. */
export function query(
  fields: Record<string, string | number | boolean | null | undefined>,
): string {
  const params = new URLSearchParams();
  for (const [key, value] of Object.entries(fields)) {
    if (value === undefined || value === null || value === "") continue;
    params.append(key, String(value));
  }
  const text = params.toString();
  return text ? `?${text}` : "";
}

/** A path segment from an id, so an id can never change which path is asked for. */
export function seg(id: string | number): string {
  return encodeURIComponent(String(id));
}
