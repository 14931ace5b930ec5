// The workspace's feed sources: Linear, Sentry, PagerDuty, Vercel, Jira, Stripe and Bitbucket
// posting into the rooms that follow them (feature "feeds"; 404 without it, as an older server).
// Jira and Bitbucket take a secret this server makes; the others' owners paste the service's.
//
// REST (everyone reads; owners change, 403 otherwise):
// - GET /api/workspace/feeds: {sources} — one per service made here, each {service, ready,
//   enabled, secretSet, secretFrom, urlHint, lastDeliveryAt, lastError, reachable, rooms
//   [{roomId, roomName, scope}], buttons, tokenHint, and for Bitbucket signIn, oauthKey,
//   signInCallbackUrl, relayAccount}. Secrets and tokens are never answered.
// - POST /api/workspace/feeds/:service/url {}: a new URL (the old one stops), and for Jira and
//   Bitbucket a new secret; the source with `webhookUrl` and `signingSecret`, this once.
// - PUT /api/workspace/feeds/:service: one of {secret}, {token} ("" removes it), {enabled},
//   {oauthKey, oauthSecret}, {oauthKey: null}, {relayAccount: "me" | null} → the source.
// - DELETE /api/workspace/feeds/:service: disconnects → the empty source.
// A member's own Bitbucket account (feature "bitbucket"):
// - GET /api/me/bitbucket: {account: {nickname} | null, signIn, actsAsSelf}.
// - POST /api/me/bitbucket/sign-in {act}: {url}, a page that links the account when loaded
//   (once; with act, the buttons act as them); 409 while the workspace hasn't turned it on.
// - DELETE /api/me/bitbucket/act; DELETE /api/me/bitbucket (the relay stops using it too).
// Controls:
// - POST /_control/feeds/deliver {workspaceId?, service, error?}: an event arrives (or, with
//   an error, is turned away).
// - POST /_control/feeds/reachable {workspaceId?, reachable}: whether the services reach us.
// - POST /_control/feeds/bitbucket-account {email, nickname|null, actsAsSelf?}: links (or
//   unlinks) a member's Bitbucket account.
// - GET /_control/feeds?workspaceId=: the sources as kept, secrets and tokens too.
// The request recorder keeps secrets, tokens and the consumer secret as "(secret)", "" as sent.
import { randomBytes } from "node:crypto";
import type { Controls } from "./control.ts";
import { FEED_FEATURES, feedFollowers } from "./follows.ts";
import { HttpError, Layered, RawReply, field, type Ctx, type Router } from "./http.ts";
import { serverAddress } from "./messages.ts";
import { isRec } from "./named.ts";
import { perState } from "./relays.ts";
import { inWorkspace, type InWorkspace } from "./rest.ts";
import type { State, WorkspaceRec } from "./state.ts";

type Rec = Record<string, unknown>;

const FEED_SERVICES = Object.keys(FEED_FEATURES);
const SERVER_SECRET = new Set<string>(["jira", "bitbucket"]);
const LABELS: Record<string, string> = {
  linear: "Linear",
  sentry: "Sentry",
  pagerduty: "PagerDuty",
  vercel: "Vercel",
  jira: "Jira",
  stripe: "Stripe",
  bitbucket: "Bitbucket",
};
const HOOK_PATH = "/api/feed-hooks";
const SIGN_IN_PATH = "/api/bitbucket/sign-in";
const SECRET_MAX = 500;

interface SourceRec {
  service: string;
  enabled: boolean;
  urlToken: string | null;
  secret: string | null;
  lastDeliveryAt: string | null;
  lastError: string | null;
  token: string | null;
  oauthKey: string | null;
  oauthSecret: string | null;
  /** The member whose linked Bitbucket account the relay uses. */
  relayMemberId: string | null;
}

interface Feeds {
  /** Workspace id → service → source. */
  sources: Map<string, Map<string, SourceRec>>;
  /** Workspace ids the services can't reach. */
  unreachable: Set<string>;
  /** Member id → their linked Bitbucket account. */
  bitbucket: Map<string, Linked>;
  /** Sign-in page token → who asked, and whether to act as them. */
  signIns: Map<string, { memberId: string; act: boolean }>;
}

interface Linked {
  nickname: string;
  actsAsSelf: boolean;
}

const store = perState<Feeds>(() => ({
  sources: new Map(),
  unreachable: new Set(),
  bitbucket: new Map(),
  signIns: new Map(),
}));

const hex = (bytes: number) => randomBytes(bytes).toString("hex");
const tail = (value: string) => value.slice(-4);

function sourcesOf(state: State, wsId: string): Map<string, SourceRec> {
  const all = store(state).sources;
  let mine = all.get(wsId);
  if (!mine) {
    mine = new Map();
    all.set(wsId, mine);
  }
  return mine;
}

function view(state: State, ws: WorkspaceRec, ctx: Ctx | null, rec: SourceRec): Rec {
  const feeds = store(state);
  const rooms = feedFollowers(state, rec.service).flatMap(({ roomId, scope }) => {
    const room = state.conversations.find((c) => c.id === roomId && c.workspaceId === ws.id);
    return room ? [{ roomId, roomName: room.name ?? "", scope }] : [];
  });
  const made = rec.urlToken !== null;
  const out: Rec = {
    service: rec.service,
    ready: made && rec.secret !== null,
    enabled: rec.enabled,
    secretSet: rec.secret !== null,
    secretFrom: SERVER_SECRET.has(rec.service) ? "pellmora" : rec.service,
    urlHint: rec.urlToken ? tail(rec.urlToken) : null,
    lastDeliveryAt: rec.lastDeliveryAt,
    lastError: rec.lastError,
    reachable: !feeds.unreachable.has(ws.id),
    rooms,
    buttons: rec.token !== null,
    tokenHint: rec.token ? tail(rec.token) : null,
  };
  if (rec.service === "bitbucket") {
    const nickname = rec.relayMemberId && feeds.bitbucket.get(rec.relayMemberId)?.nickname;
    Object.assign(out, {
      signIn: rec.oauthKey !== null,
      oauthKey: rec.oauthKey,
      signInCallbackUrl: ctx ? `${serverAddress(ctx)}/api/bitbucket/callback` : null,
      relayAccount: nickname ?? null,
    });
  }
  return out;
}

const fresh = (service: string): SourceRec => ({
  service,
  enabled: true,
  urlToken: null,
  secret: null,
  lastDeliveryAt: null,
  lastError: null,
  token: null,
  oauthKey: null,
  oauthSecret: null,
  relayMemberId: null,
});

/** A non-blank string field, trimmed; `what` names it in the refusal. */
function filled(body: Rec, name: string, what: string): string {
  const value = body[name];
  if (typeof value !== "string" || !value.trim()) throw new HttpError(400, `Paste the ${what}.`);
  if (value.length > SECRET_MAX) throw new HttpError(400, `That ${what} is too long.`);
  return value.trim();
}

export function feedsApi(controls: Controls, below: Router): Router {
  const r = new Layered(below);
  const st = (): State => controls.state;

  const at = (ctx: Ctx, change: boolean): InWorkspace => {
    const found = inWorkspace(st(), ctx);
    if (!found.ws.features.includes("feeds")) throw new HttpError(404, "Not found.");
    if (change && found.me.role !== "owner") {
      throw new HttpError(403, "Only workspace owners can connect feeds.");
    }
    return found;
  };
  const serviceOf = (ctx: Ctx) => {
    const service = ctx.params.service ?? "";
    if (!FEED_SERVICES.includes(service)) {
      throw new HttpError(404, "There's no such feed.");
    }
    return service;
  };
  const sourceOf = (where: InWorkspace, service: string) => {
    const rec = sourcesOf(st(), where.ws.id).get(service);
    if (!rec?.urlToken) throw new HttpError(409, `Connect ${LABELS[service]} first.`);
    return rec;
  };

  r.on("GET", "/api/workspace/feeds", (ctx) => {
    const where = at(ctx, false);
    const list = [...sourcesOf(st(), where.ws.id).values()];
    return { sources: list.map((rec) => view(st(), where.ws, ctx, rec)) };
  });

  r.on("POST", "/api/workspace/feeds/:service/url", (ctx) => {
    const where = at(ctx, true);
    const service = serviceOf(ctx);
    const mine = sourcesOf(st(), where.ws.id);
    const rec = mine.get(service) ?? fresh(service);
    mine.set(service, rec);
    rec.urlToken = hex(16);
    rec.lastDeliveryAt = null;
    rec.lastError = null;
    const made = SERVER_SECRET.has(service);
    if (made) rec.secret = hex(20);
    return {
      ...view(st(), where.ws, ctx, rec),
      webhookUrl: `${serverAddress(ctx)}${HOOK_PATH}/${service}/${rec.urlToken}`,
      ...(made ? { signingSecret: rec.secret } : {}),
    };
  });

  r.on("PUT", "/api/workspace/feeds/:service", (ctx) => {
    const where = at(ctx, true);
    const service = serviceOf(ctx);
    const rec = sourceOf(where, service);
    const b = isRec(ctx.body) ? ctx.body : {};
    if ("secret" in b) {
      if (SERVER_SECRET.has(service)) {
        throw new HttpError(400, `${LABELS[service]} uses the secret this server made.`);
      }
      rec.secret = filled(b, "secret", "secret");
    } else if ("token" in b) {
      if (service === "stripe") throw new HttpError(400, "Stripe has no buttons.");
      if (b.token === "") rec.token = null;
      else rec.token = filled(b, "token", "token");
    } else if ("enabled" in b) {
      if (typeof b.enabled !== "boolean") throw new HttpError(400, "enabled is true or false.");
      rec.enabled = b.enabled;
    } else if ("oauthKey" in b) {
      if (service !== "bitbucket") throw new HttpError(400, "Only Bitbucket signs people in.");
      if (b.oauthKey === null) {
        rec.oauthKey = null;
        rec.oauthSecret = null;
      } else {
        const key = filled(b, "oauthKey", "consumer key");
        rec.oauthSecret = filled(b, "oauthSecret", "consumer secret");
        rec.oauthKey = key;
      }
    } else if ("relayAccount" in b) {
      if (service !== "bitbucket") throw new HttpError(400, "Only Bitbucket has a relay account.");
      if (b.relayAccount === null) rec.relayMemberId = null;
      else if (b.relayAccount === "me") {
        if (!store(st()).bitbucket.get(where.me.id)?.actsAsSelf) {
          throw new HttpError(
            409,
            "Connect your Bitbucket account in Settings › Profile first, with Act as me on.",
          );
        }
        rec.relayMemberId = where.me.id;
      } else throw new HttpError(400, "relayAccount is me or null.");
    } else {
      throw new HttpError(400, "Send a secret, token, enabled, oauthKey or relayAccount.");
    }
    return view(st(), where.ws, ctx, rec);
  });

  r.on("DELETE", "/api/workspace/feeds/:service", (ctx) => {
    const where = at(ctx, true);
    const service = serviceOf(ctx);
    sourcesOf(st(), where.ws.id).delete(service);
    return view(st(), where.ws, ctx, fresh(service));
  });

  // ---- A member's own Bitbucket account ----

  const mine = (ctx: Ctx) => {
    const found = inWorkspace(st(), ctx);
    if (!found.ws.features.includes("bitbucket")) throw new HttpError(404, "Not found.");
    return found;
  };
  const signInOn = (wsId: string) => !!sourcesOf(st(), wsId).get("bitbucket")?.oauthKey;

  r.on("GET", "/api/me/bitbucket", (ctx) => {
    const where = mine(ctx);
    const linked = store(st()).bitbucket.get(where.me.id);
    return {
      account: linked ? { nickname: linked.nickname } : null,
      signIn: signInOn(where.ws.id),
      actsAsSelf: linked?.actsAsSelf ?? false,
    };
  });

  r.on("POST", "/api/me/bitbucket/sign-in", (ctx) => {
    const where = mine(ctx);
    if (!signInOn(where.ws.id)) {
      throw new HttpError(409, "Let the workspace owner connect Bitbucket first.");
    }
    const token = hex(16);
    store(st()).signIns.set(token, { memberId: where.me.id, act: field(ctx.body, "act") === true });
    return { url: `${serverAddress(ctx)}${SIGN_IN_PATH}/${token}` };
  });

  // The page the browser opens: signing in there links the account, once.
  r.on("GET", `${SIGN_IN_PATH}/:token`, (ctx) => {
    const feeds = store(st());
    const asked = feeds.signIns.get(ctx.params.token ?? "");
    const page = (status: number, text: string) =>
      new RawReply(
        "text/html; charset=utf-8",
        Buffer.from(`<!doctype html><p>${text}</p>`),
        {},
        status,
      );
    if (!asked) return page(404, "This sign-in link was used or has expired.");
    feeds.signIns.delete(ctx.params.token ?? "");
    const member = st().members.find((m) => m.id === asked.memberId);
    const before = feeds.bitbucket.get(asked.memberId);
    feeds.bitbucket.set(asked.memberId, {
      nickname: member?.handle ?? "bitbucket-user",
      actsAsSelf: asked.act || (before?.actsAsSelf ?? false),
    });
    return page(200, "Signed in to Bitbucket. You can close this window.");
  });

  r.on("DELETE", "/api/me/bitbucket/act", (ctx) => {
    const where = mine(ctx);
    const linked = store(st()).bitbucket.get(where.me.id);
    if (linked) linked.actsAsSelf = false;
    return { ok: true };
  });

  r.on("DELETE", "/api/me/bitbucket", (ctx) => {
    const where = mine(ctx);
    store(st()).bitbucket.delete(where.me.id);
    for (const rec of sourcesOf(st(), where.ws.id).values()) {
      if (rec.relayMemberId === where.me.id) rec.relayMemberId = null;
    }
    return { ok: true };
  });

  return r;
}

/** A path without a sign-in page's token. */
export function withoutSignInToken(path: string): string {
  return path.startsWith(`${SIGN_IN_PATH}/`) ? `${SIGN_IN_PATH}/…` : path;
}

export function feedsControl(controls: Controls, below: Router): Router {
  const r = new Layered(below);
  const wsOf = (body: unknown): WorkspaceRec => {
    const id = field(body, "workspaceId") ?? "w-atlas";
    const ws = controls.state.workspaces.find((w) => w.id === id);
    if (!ws) throw new HttpError(404, "No such workspace.");
    return ws;
  };

  r.on("POST", "/_control/feeds/deliver", ({ body }) => {
    const ws = wsOf(body);
    const service = String(field(body, "service") ?? "");
    const rec = sourcesOf(controls.state, ws.id).get(service);
    if (!rec?.urlToken) throw new HttpError(409, `${service} has no URL yet.`);
    const error = field(body, "error");
    if (typeof error === "string" && error) rec.lastError = error;
    else {
      rec.lastError = null;
      rec.lastDeliveryAt = new Date().toISOString();
    }
    return view(controls.state, ws, null, rec);
  });

  r.on("POST", "/_control/feeds/reachable", ({ body }) => {
    const ws = wsOf(body);
    const unreachable = store(controls.state).unreachable;
    if (field(body, "reachable") === false) unreachable.add(ws.id);
    else unreachable.delete(ws.id);
    return { ok: true };
  });

  r.on("POST", "/_control/feeds/bitbucket-account", ({ body }) => {
    const ws = wsOf(body);
    const email = String(field(body, "email") ?? "");
    const user = controls.state.users.find((u) => u.email === email);
    const member = controls.state.members.find(
      (m) => m.workspaceId === ws.id && user && m.userId === user.id,
    );
    if (!member) throw new HttpError(404, "No such member.");
    const nickname = field(body, "nickname");
    const linked = store(controls.state).bitbucket;
    const actsAsSelf = field(body, "actsAsSelf") !== false;
    if (typeof nickname === "string" && nickname) linked.set(member.id, { nickname, actsAsSelf });
    else linked.delete(member.id);
    return { ok: true };
  });

  r.on("GET", "/_control/feeds", ({ query }) => {
    const id = query.get("workspaceId") ?? "w-atlas";
    return { sources: [...sourcesOf(controls.state, id).values()] };
  });

  return r;
}

/** A feed change as the recorder keeps it: secrets and tokens as "(secret)", "" as sent. */
export function redactedFeedBody(path: string, body: unknown): unknown {
  if (!/^\/api\/workspace\/feeds\/[^/]+$/.test(path) || !isRec(body)) return body;
  const out: Rec = { ...body };
  for (const name of ["secret", "token", "oauthSecret"]) {
    if (typeof out[name] === "string" && out[name] !== "") out[name] = "(secret)";
  }
  return out;
}
