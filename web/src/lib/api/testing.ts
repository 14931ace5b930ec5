// Test helpers: a fake fetch that answers from a table of routes and records what was asked.
import { setFetch } from "./http";

export interface RecordedRequest {
  url: string;
  method: string;
  headers: Record<string, string>;
  body: unknown;
}

export type FakeReply =
  | { status?: number; json?: unknown; text?: string }
  | "network-error"
  | ((req: RecordedRequest) => FakeReply | Promise<FakeReply>);

/** Routes keyed "METHOD url" (the full address) or "METHOD /path" (any server). */
export type FakeRoutes = Record<string, FakeReply>;

export interface FakeFetch {
  requests: RecordedRequest[];
  routes: FakeRoutes;
  restore(): void;
}

function headersOf(init?: RequestInit): Record<string, string> {
  const out: Record<string, string> = {};
  new Headers(init?.headers).forEach((value, key) => {
    out[key] = value;
  });
  return out;
}

async function resolveReply(reply: FakeReply, req: RecordedRequest): Promise<Response> {
  if (typeof reply === "function") return resolveReply(await reply(req), req);
  if (reply === "network-error") throw new TypeError("Failed to fetch");
  const text = reply.text ?? (reply.json === undefined ? "" : JSON.stringify(reply.json));
  return new Response(text, { status: reply.status ?? 200 });
}

export function installFakeFetch(routes: FakeRoutes = {}): FakeFetch {
  const fake: FakeFetch = {
    requests: [],
    routes,
    restore: () => setFetch(null),
  };
  setFetch(async (input, init) => {
    const method = init?.method ?? "GET";
    const raw = init?.body;
    const body = typeof raw === "string" ? (JSON.parse(raw) as unknown) : raw;
    const req: RecordedRequest = { url: input, method, headers: headersOf(init), body };
    fake.requests.push(req);
    const path = new URL(input).pathname + new URL(input).search;
    const reply = fake.routes[`${method} ${input}`] ?? fake.routes[`${method} ${path}`];
    if (reply === undefined)
      return new Response(JSON.stringify({ error: "Not found." }), { status: 404 });
    return resolveReply(reply, req);
  });
  return fake;
}
