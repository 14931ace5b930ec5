// People's own API tokens, and the workspace's switch for them (feature "api-tokens"; without
// it the routes answer 404, as an older server).
//
// REST:
// - GET /api/me/api-tokens: {enabled, tokens} (the viewer's own, newest first).
// - POST /api/me/api-tokens {name (1–60), access (read | write | admin), areas ([] = every
//   area), expiresAt (a time after now, or null)} → {token, secret}. The secret starts with the
//   personal-token prefix and is answered this once: only its hash and last 4 characters stay.
//   403 while tokens are off.
// - DELETE /api/me/api-tokens/:id: revokes one of the viewer's; answers the token.
// - GET /api/workspace/api-tokens: owners; {enabled, tokens} (everyone's).
// - PUT /api/workspace/api-tokens/settings {enabled}: owners; {enabled}.
// - DELETE /api/workspace/api-tokens/:id: owners revoke anyone's; answers the token.
// A token's state is worked out when asked: revoked, else expired once `expiresAt` has passed,
// else active.
// Controls:
// - PUT /_control/api-tokens/:id {lastUsedAt?, createdAt?, expiresAt?, revokedAt?}: sets times.
// - POST /_control/api-tokens {workspaceId?, memberId, name, …fields}: a token as if made
//   (no secret is answered).
// - GET /_control/api-tokens: every record, hashes left out.
import { createHash, randomBytes } from "node:crypto";
import type { Controls } from "./control.ts";
import { HttpError, Layered, field, text, type Ctx, type Router } from "./http.ts";
import { isRec, nowIso, workspaceOf } from "./named.ts";
import { inWorkspace, type InWorkspace } from "./rest.ts";
import { newId, type State } from "./state.ts";

/** The fixed start of every personal API token; nothing else in the stand-in spells it. */
export const API_TOKEN_PREFIX = "pat_";

export const ACCESS = ["read", "write", "admin"];
export const AREAS = [
  "rooms",
  "messages",
  "files",
  "todos",
  "polls",
  "search",
  "members",
  "agents",
];
const NAME_MAX = 60;
const FEATURE = "api-tokens";

interface TokenRec {
  id: string;
  workspaceId: string;
  memberId: string;
  name: string;
  hint: string;
  hash: string | null;
  access: string;
  areas: string[];
  createdAt: string;
  lastUsedAt: string | null;
  expiresAt: string | null;
  revokedAt: string | null;
  revokedBy: string | null;
}

interface Store {
  tokens: TokenRec[];
  /** Workspaces whose owners turned tokens off. */
  off: Set<string>;
}

const stores = new WeakMap<State, Store>();

function storeOf(state: State): Store {
  let s = stores.get(state);
  if (!s) {
    s = { tokens: [], off: new Set() };
    stores.set(state, s);
  }
  return s;
}

function stateOf(t: TokenRec, now = Date.now()): "active" | "revoked" | "expired" {
  if (t.revokedAt) return "revoked";
  if (t.expiresAt && Date.parse(t.expiresAt) <= now) return "expired";
  return "active";
}

function view(t: TokenRec) {
  const { hash: _hash, workspaceId: _ws, ...rest } = t;
  return { ...rest, state: stateOf(t) };
}

const newest = (a: TokenRec, b: TokenRec) => b.createdAt.localeCompare(a.createdAt);

const TOKEN_LIKE = new RegExp(`^${API_TOKEN_PREFIX}[A-Za-z0-9_-]{20,}$`);

/** A request body with any personal token in it written as "(secret)", for the recorder. */
export function redactedTokenBody(body: unknown): unknown {
  if (typeof body === "string") return TOKEN_LIKE.test(body) ? "(secret)" : body;
  if (Array.isArray(body)) return body.map(redactedTokenBody);
  if (isRec(body)) {
    return Object.fromEntries(Object.entries(body).map(([k, v]) => [k, redactedTokenBody(v)]));
  }
  return body;
}

function checkedBody(body: unknown) {
  const name = text(body, "name").trim();
  if (!name) throw new HttpError(400, "Give the token a name.");
  if ([...name].length > NAME_MAX)
    throw new HttpError(400, "A token's name is at most 60 characters.");
  const access = text(body, "access");
  if (!ACCESS.includes(access)) throw new HttpError(400, "access is read, write or admin.");
  const areas = field(body, "areas") ?? [];
  if (!Array.isArray(areas) || areas.some((a) => typeof a !== "string" || !AREAS.includes(a))) {
    throw new HttpError(400, `areas is a list of ${AREAS.join(", ")}.`);
  }
  const expires = field(body, "expiresAt");
  let expiresAt: string | null = null;
  if (expires !== null && expires !== undefined) {
    const at = typeof expires === "string" ? Date.parse(expires) : NaN;
    if (Number.isNaN(at)) throw new HttpError(400, "expiresAt is a time or null.");
    if (at <= Date.now()) throw new HttpError(400, "That time has already passed.");
    expiresAt = new Date(at).toISOString();
  }
  return { name, access, areas: [...new Set(areas as string[])], expiresAt };
}

export function apiTokensApi(controls: Controls, below: Router): Router {
  const r = new Layered(below);
  const st = (): State => controls.state;

  const here = (ctx: Ctx): InWorkspace => {
    const at = inWorkspace(st(), ctx);
    if (!at.ws.features.includes(FEATURE)) throw new HttpError(404, "Not found.");
    return at;
  };
  const owner = (ctx: Ctx): InWorkspace => {
    const at = here(ctx);
    if (at.me.role !== "owner") throw new HttpError(403, "Only workspace owners can do that.");
    return at;
  };
  const listOf = (at: InWorkspace, mine: boolean) => {
    const s = storeOf(st());
    const tokens = s.tokens
      .filter((t) => t.workspaceId === at.ws.id && (!mine || t.memberId === at.me.id))
      .sort(newest)
      .map(view);
    return { enabled: !s.off.has(at.ws.id), tokens };
  };
  const revoke = (at: InWorkspace, id: string, mine: boolean) => {
    const t = storeOf(st()).tokens.find(
      (x) => x.id === id && x.workspaceId === at.ws.id && (!mine || x.memberId === at.me.id),
    );
    if (!t) throw new HttpError(404, "That token isn't here.");
    if (!t.revokedAt) {
      t.revokedAt = nowIso();
      t.revokedBy = at.me.id;
    }
    return view(t);
  };

  r.on("GET", "/api/me/api-tokens", (ctx) => listOf(here(ctx), true));
  r.on("POST", "/api/me/api-tokens", (ctx) => {
    const at = here(ctx);
    const s = storeOf(st());
    if (s.off.has(at.ws.id)) {
      throw new HttpError(403, "A workspace owner turned API tokens off here.");
    }
    const fields = checkedBody(ctx.body);
    const secret = API_TOKEN_PREFIX + randomBytes(24).toString("base64url");
    const token: TokenRec = {
      id: newId(st(), "tok"),
      workspaceId: at.ws.id,
      memberId: at.me.id,
      ...fields,
      hint: secret.slice(-4),
      hash: createHash("sha256").update(secret).digest("hex"),
      createdAt: nowIso(),
      lastUsedAt: null,
      revokedAt: null,
      revokedBy: null,
    };
    s.tokens.push(token);
    return { token: view(token), secret };
  });
  r.on("DELETE", "/api/me/api-tokens/:id", (ctx) => revoke(here(ctx), ctx.params.id!, true));
  r.on("GET", "/api/workspace/api-tokens", (ctx) => listOf(owner(ctx), false));
  r.on("PUT", "/api/workspace/api-tokens/settings", (ctx) => {
    const at = owner(ctx);
    const enabled = field(ctx.body, "enabled");
    if (typeof enabled !== "boolean") throw new HttpError(400, "enabled is true or false.");
    const off = storeOf(st()).off;
    if (enabled) off.delete(at.ws.id);
    else off.add(at.ws.id);
    return { enabled };
  });
  r.on("DELETE", "/api/workspace/api-tokens/:id", (ctx) =>
    revoke(owner(ctx), ctx.params.id!, false),
  );
  return r;
}

const TIMES = ["lastUsedAt", "createdAt", "expiresAt", "revokedAt"] as const;

function setTimes(t: TokenRec, body: unknown): void {
  for (const name of TIMES) {
    const value = field(body, name);
    if (value === undefined) continue;
    if (value !== null && (typeof value !== "string" || Number.isNaN(Date.parse(value)))) {
      throw new HttpError(400, `${name} is a time or null.`);
    }
    if (name === "createdAt") t.createdAt = (value as string | null) ?? t.createdAt;
    else t[name] = value as string | null;
  }
}

export function apiTokensControl(controls: Controls, below: Router): Router {
  const r = new Layered(below);
  const st = (): State => controls.state;
  r.on("GET", "/_control/api-tokens", () => ({
    tokens: storeOf(st()).tokens.map(({ hash: _hash, ...rest }) => rest),
  }));
  r.on("POST", "/_control/api-tokens", ({ body }) => {
    const state = st();
    const ws = workspaceOf(state, body);
    const memberId = text(body, "memberId");
    if (!state.members.some((m) => m.id === memberId && m.workspaceId === ws.id)) {
      throw new HttpError(404, `No member ${memberId} in ${ws.id}.`);
    }
    const t: TokenRec = {
      id: newId(state, "tok"),
      workspaceId: ws.id,
      memberId,
      name: text(body, "name") || "Script",
      hint: text(body, "hint") || randomBytes(2).toString("hex"),
      hash: null,
      access: text(body, "access") || "write",
      areas: (field(body, "areas") as string[] | undefined) ?? [],
      createdAt: nowIso(),
      lastUsedAt: null,
      expiresAt: null,
      revokedAt: null,
      revokedBy: null,
    };
    setTimes(t, body);
    storeOf(state).tokens.push(t);
    return view(t);
  });
  r.on("PUT", "/_control/api-tokens/:id", ({ params, body }) => {
    const t = storeOf(st()).tokens.find((x) => x.id === params.id);
    if (!t) throw new HttpError(404, `No token ${params.id}.`);
    setTimes(t, body);
    return view(t);
  });
  return r;
}
