// The workspace's GitHub App (feature "github"): its settings, connecting by manifest, where
// it's installed, people's logins, and setting it up by hand. Without the feature the routes
// answer 404; changes need a workspace owner (403 otherwise).
//
// A workspace's app stays as accounts.ts seeds it until a route here or the control hook
// changes it; from then on these settings answer.
//
// REST:
// - GET /api/workspace/github: {configured, verifiedAt, appId, botLogin, installations,
//   installUrl, appSettingsUrl, signIn, signInCallbackUrl, webhookUrl}.
// - PUT /api/workspace/github: {appId, privateKey?, webhookSecret?} (the key and the secret
//   needed the first time), {clientSecret} (signing in on) or {clientId: null} (off).
// - POST /api/workspace/github/verify {}; DELETE /api/workspace/github forgets the app, its
//   installations and people's links.
// - POST /api/workspace/github/manifest {}: {url, reachable, webhookUrl}; loading the page at
//   url makes the app (verified, installed nowhere) and links to the install page.
// - POST /api/workspace/github/install {}: {url}; loading that page (?account=, "fernhill" by
//   default) adds an installation and the workspace's GitHub counts as connected.
// - DELETE /api/workspace/github/installations/:id: {removed (rooms that stopped following
//   its account's repositories), keptOnGithub}.
// - GET /api/workspace/github/links: {links} (owners see all, others their own); POST
//   …/links/:login/confirm {}; DELETE …/links/:login; POST …/remind {}: {sent}.
// - PUT /api/me/github {login}: claims a login, waiting for an owner to confirm it.
// Controls:
// - GET /_control/github?workspaceId=: {settings, links, privateKey, webhookSecret} (the
//   secrets as "(secret)" once given).
// - PUT /_control/github {workspaceId?, configured?, verified?, signIn?, reachable?,
//   installations?, links?}: sets the app as a test needs it.
import { randomBytes } from "node:crypto";
import type { Controls } from "./control.ts";
import { HttpError, Layered, RawReply, field, text, type Ctx, type Router } from "./http.ts";
import { githubLinksOf } from "./accounts.ts";
import { setGithubConnected } from "./githubLink.ts";
import { serverAddress } from "./messages.ts";
import { isRec, nowIso, workspaceOf } from "./named.ts";
import { inWorkspace, type InWorkspace } from "./rest.ts";
import type { State } from "./state.ts";

type Rec = Record<string, unknown>;

export const GITHUB_PAGES = "/api/github-pages/";

interface Installation {
  id: number;
  account: string;
  type: "Organization" | "User";
  /** Another workspace uses the same app there, so removing it here leaves it on GitHub. */
  shared: boolean;
}

interface Link {
  memberId: string;
  login: string;
  status: "claimed" | "confirmed";
  confirmedBy: string | null;
  signedInAt: string | null;
  actsAsSelf: boolean;
}

interface App {
  configured: boolean;
  verifiedAt: string | null;
  appId: number | null;
  botLogin: string | null;
  installations: Installation[];
  installUrl: string | null;
  appSettingsUrl: string | null;
  signIn: boolean;
  privateKey: string | null;
  webhookSecret: string | null;
  reachable: boolean;
  links: Link[];
  /** Links accounts.ts holds that an owner removed, by member, login and sign-in time. */
  hidden: Set<string>;
}

interface Page {
  kind: "manifest" | "install";
  workspaceId: string;
}

interface Store {
  apps: Map<string, App>;
  pages: Map<string, Page>;
  nextId: number;
}

const stores = new WeakMap<State, Store>();

function storeOf(state: State): Store {
  let s = stores.get(state);
  if (!s) {
    s = { apps: new Map(), pages: new Map(), nextId: 1 };
    stores.set(state, s);
  }
  return s;
}

const blank = (): App => ({
  configured: false,
  verifiedAt: null,
  appId: null,
  botLogin: null,
  installations: [],
  installUrl: null,
  appSettingsUrl: null,
  signIn: false,
  privateKey: null,
  webhookSecret: null,
  reachable: true,
  links: [],
  hidden: new Set(),
});

function appOf(state: State, workspaceId: string): App {
  const s = storeOf(state);
  let app = s.apps.get(workspaceId);
  if (!app) s.apps.set(workspaceId, (app = blank()));
  return app;
}

/** A page path without its one-time token, for the request record. */
export function withoutGithubPageToken(path: string): string {
  return path.startsWith(GITHUB_PAGES) ? path.replace(/[^/]+$/, "(secret)") : path;
}

/** The app's secrets as "(secret)" in the request record; an empty one as sent. */
export function redactedGithubBody(path: string, body: unknown): unknown {
  if (path !== "/api/workspace/github" || !isRec(body)) return body;
  const out: Rec = { ...body };
  for (const name of ["privateKey", "webhookSecret", "clientSecret"]) {
    if (typeof out[name] === "string" && out[name] !== "") out[name] = "(secret)";
  }
  return out;
}

const escapeHtml = (s: string) =>
  s.replace(
    /[&<>"']/g,
    (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" })[c]!,
  );

function page(status: number, title: string, line: string, link?: { href: string; text: string }) {
  const more = link ? `<p><a href="${escapeHtml(link.href)}">${escapeHtml(link.text)}</a></p>` : "";
  const html = `<!doctype html><meta charset="utf-8"><title>${escapeHtml(title)}</title><h1>${escapeHtml(title)}</h1><p>${escapeHtml(line)}</p>${more}`;
  return new RawReply(
    "text/html; charset=utf-8",
    Buffer.from(html),
    { "Content-Security-Policy": "default-src 'none'", "Referrer-Policy": "no-referrer" },
    status,
  );
}

function pageUrl(state: State, ctx: Ctx, kind: Page["kind"], workspaceId: string): string {
  const token = randomBytes(18).toString("base64url");
  storeOf(state).pages.set(token, { kind, workspaceId });
  return `${serverAddress(ctx)}${GITHUB_PAGES}${kind}/${token}`;
}

function settingsView(app: App, ctx: Ctx, workspaceId: string): Rec {
  const base = serverAddress(ctx);
  return {
    configured: app.configured,
    verifiedAt: app.verifiedAt,
    appId: app.appId,
    botLogin: app.botLogin,
    installations: app.installations.map(({ id, account, type }) => ({ id, account, type })),
    installUrl: app.installUrl,
    appSettingsUrl: app.appSettingsUrl,
    signIn: app.signIn,
    signInCallbackUrl: `${base}/api/github/sign-in/callback`,
    webhookUrl: `${base}/api/github/webhook/${workspaceId}`,
  };
}

const hiddenKey = (l: Link) => `${l.memberId}|${l.login}|${l.signedInAt ?? ""}`;

/** The links here, and those signing in made (accounts.ts) for people with none here. */
function linksOf(state: State, app: App, workspaceId: string): Link[] {
  const own = new Set(app.links.map((l) => l.memberId));
  const signedIn = githubLinksOf(state, workspaceId)
    .map(({ workspaceId: _ws, ...l }) => l)
    .filter((l) => !own.has(l.memberId) && !app.hidden.has(hiddenKey(l)));
  return [...app.links, ...signedIn];
}

export function githubApi(controls: Controls, below: Router): Router {
  const r = new Layered(below);
  const st = (): State => controls.state;
  const touched = (wsId: string) => storeOf(st()).apps.has(wsId);

  const at = (ctx: Ctx, owner = false): InWorkspace & { app: App } => {
    const where = inWorkspace(st(), ctx);
    if (!where.ws.features.includes("github")) throw new HttpError(404, "Not found.");
    if (owner && where.me.role !== "owner") {
      throw new HttpError(403, "Only workspace owners can do that.");
    }
    return { ...where, app: appOf(st(), where.ws.id) };
  };

  /** Rooms that followed the account's repositories stop, as GitHub no longer sends them. */
  const stopFollowing = async (ctx: Ctx, wsId: string, account: string): Promise<number> => {
    let rooms = 0;
    const owner = `${account.toLowerCase()}/`;
    for (const room of st().conversations.filter((c) => c.workspaceId === wsId)) {
      const path = `/api/rooms/${encodeURIComponent(room.id)}/github`;
      const list = below.match("GET", path);
      if (!list) return 0;
      let subs: unknown;
      try {
        subs = await list.handler({ ...ctx, method: "GET", path, params: list.params, body: null });
      } catch {
        continue; // A room the owner can't read.
      }
      const repos = (isRec(subs) && Array.isArray(subs.subscriptions) ? subs.subscriptions : [])
        .map((s: unknown) => (isRec(s) ? String(s.repository ?? "") : ""))
        .filter((repo) => repo.toLowerCase().startsWith(owner));
      if (!repos.length) continue;
      const stop = below.match("POST", `${path}/unsubscribe`)!;
      for (const repository of repos) {
        await stop.handler({
          ...ctx,
          method: "POST",
          path: `${path}/unsubscribe`,
          params: stop.params,
          body: { repository },
        });
      }
      rooms += 1;
    }
    return rooms;
  };

  r.on("GET", "/api/workspace/github", (ctx) => {
    const where = inWorkspace(st(), ctx);
    if (!touched(where.ws.id)) {
      const seeded = below.match("GET", "/api/workspace/github");
      if (seeded) return seeded.handler(ctx);
    }
    const { app, ws } = at(ctx);
    return settingsView(app, ctx, ws.id);
  });

  r.on("PUT", "/api/workspace/github", (ctx) => {
    const { app } = at(ctx, true);
    const body = isRec(ctx.body) ? ctx.body : {};
    if ("clientId" in body && body.clientId === null) {
      app.signIn = false;
      return {};
    }
    if ("clientSecret" in body) {
      if (!text(body, "clientSecret").trim()) throw new HttpError(400, "Paste the client secret.");
      app.signIn = true;
      return {};
    }
    const appId = field(body, "appId");
    if (typeof appId !== "number" || !Number.isInteger(appId) || appId <= 0) {
      throw new HttpError(400, "The App ID is a number.");
    }
    const key = text(body, "privateKey").trim();
    const secret = text(body, "webhookSecret").trim();
    if (!app.configured && (!key || !secret)) {
      throw new HttpError(400, "The first time, give the private key and the webhook secret.");
    }
    if (key && !/^-----BEGIN [A-Z ]*PRIVATE KEY-----/.test(key)) {
      throw new HttpError(400, "That isn't a private key: paste the whole .pem file.");
    }
    if (app.appId !== appId) app.verifiedAt = null;
    app.configured = true;
    app.appId = appId;
    if (key) app.privateKey = key;
    if (secret) app.webhookSecret = secret;
    return {};
  });

  r.on("POST", "/api/workspace/github/verify", (ctx) => {
    const { app } = at(ctx, true);
    if (!app.configured) throw new HttpError(409, "Save the app's details first.");
    app.verifiedAt = nowIso();
    app.botLogin ??= `app-${app.appId}[bot]`;
    return {};
  });

  r.on("DELETE", "/api/workspace/github", (ctx) => {
    const where = at(ctx, true);
    const hidden = new Set(
      githubLinksOf(st(), where.ws.id).map(({ workspaceId: _ws, ...l }) => hiddenKey(l)),
    );
    storeOf(st()).apps.set(where.ws.id, { ...blank(), hidden });
    setGithubConnected(where.ws.id, false);
    return {};
  });

  r.on("POST", "/api/workspace/github/manifest", (ctx) => {
    const { app, ws } = at(ctx, true);
    return {
      url: pageUrl(st(), ctx, "manifest", ws.id),
      reachable: app.reachable,
      webhookUrl: settingsView(app, ctx, ws.id).webhookUrl,
    };
  });

  r.on("POST", "/api/workspace/github/install", (ctx) => {
    const { app, ws } = at(ctx, true);
    if (!app.configured) throw new HttpError(409, "Connect GitHub first.");
    return { url: pageUrl(st(), ctx, "install", ws.id) };
  });

  r.on("DELETE", "/api/workspace/github/installations/:id", async (ctx) => {
    const { app, ws } = at(ctx, true);
    const found = app.installations.find((i) => String(i.id) === ctx.params.id);
    if (!found) throw new HttpError(404, "The app isn't installed there.");
    app.installations = app.installations.filter((i) => i !== found);
    const removed = await stopFollowing(ctx, ws.id, found.account);
    if (!app.installations.length) setGithubConnected(ws.id, false);
    return { removed, keptOnGithub: found.shared };
  });

  r.on("GET", "/api/workspace/github/links", (ctx) => {
    const { app, ws, me } = at(ctx);
    const links = linksOf(st(), app, ws.id);
    return { links: me.role === "owner" ? links : links.filter((l) => l.memberId === me.id) };
  });

  const linkNamed = (ctx: Ctx) => {
    const where = at(ctx, true);
    const login = (ctx.params.login ?? "").toLowerCase();
    const link = linksOf(st(), where.app, where.ws.id).find((l) => l.login.toLowerCase() === login);
    if (!link) throw new HttpError(404, "Nobody here has that login.");
    return { ...where, link };
  };

  r.on("POST", "/api/workspace/github/links/:login/confirm", (ctx) => {
    const { app, me, link } = linkNamed(ctx);
    const own = app.links.find((l) => l === link);
    if (!own) return {}; // Signed in: already proven.
    own.status = "confirmed";
    own.confirmedBy = me.id;
    return {};
  });

  r.on("DELETE", "/api/workspace/github/links/:login", (ctx) => {
    const { app, link } = linkNamed(ctx);
    app.links = app.links.filter((l) => l !== link);
    app.hidden.add(hiddenKey(link));
    return {};
  });

  r.on("POST", "/api/workspace/github/remind", (ctx) => {
    const { app, ws, me } = at(ctx, true);
    const connected = new Set(
      linksOf(st(), app, ws.id)
        .filter((l) => l.signedInAt)
        .map((l) => l.memberId),
    );
    const sent = st().members.filter(
      (m) =>
        m.workspaceId === ws.id &&
        m.kind === "human" &&
        !m.removedAt &&
        m.id !== me.id &&
        !connected.has(m.id),
    ).length;
    return { sent };
  });

  r.on("PUT", "/api/me/github", (ctx) => {
    const { app, me } = at(ctx);
    const login = text(ctx.body, "login").trim().replace(/^@/, "");
    if (!/^[A-Za-z0-9](?:[A-Za-z0-9-]{0,38})$/.test(login)) {
      throw new HttpError(400, "A GitHub login has letters, digits and hyphens.");
    }
    app.links = app.links.filter((l) => l.memberId !== me.id);
    app.links.push({
      memberId: me.id,
      login,
      status: "claimed",
      confirmedBy: null,
      signedInAt: null,
      actsAsSelf: false,
    });
    return {};
  });

  // The pages GitHub would show: no session, the one-time token is the secret.
  r.on("GET", `${GITHUB_PAGES}:kind/:token`, (ctx) => {
    const state = st();
    const pages = storeOf(state).pages;
    const found = pages.get(ctx.params.token ?? "");
    if (!found || found.kind !== ctx.params.kind) {
      return page(404, "Link expired", "This address was used or has expired.");
    }
    pages.delete(ctx.params.token!);
    const app = appOf(state, found.workspaceId);
    if (found.kind === "manifest") {
      const s = storeOf(state);
      app.configured = true;
      app.verifiedAt = nowIso();
      app.appId = 424242 + s.nextId++;
      app.botLogin = `pellmora-${found.workspaceId}[bot]`;
      app.installations = [];
      app.signIn = true;
      app.privateKey = "(made by GitHub)";
      app.webhookSecret = "(made by GitHub)";
      app.appSettingsUrl = `https://github.com/settings/apps/pellmora-${found.workspaceId}`;
      app.installUrl = pageUrl(state, ctx, "install", found.workspaceId);
      return page(200, "App created", "Now choose where to install it.", {
        href: app.installUrl,
        text: "Install it",
      });
    }
    const account = ctx.query.get("account")?.trim() || "fernhill";
    const s = storeOf(state);
    if (!app.installations.some((i) => i.account.toLowerCase() === account.toLowerCase())) {
      app.installations.push({
        id: 1000 + s.nextId++,
        account,
        type: "Organization",
        shared: false,
      });
    }
    // The next "Add an account" asks for a fresh page.
    app.installUrl = null;
    setGithubConnected(found.workspaceId, true);
    return page(200, "Installed", `The app is installed on ${account}. You can close this window.`);
  });

  return r;
}

export function githubControl(controls: Controls, below: Router): Router {
  const r = new Layered(below);
  r.on("GET", "/_control/github", (ctx) => {
    const ws = workspaceOf(controls.state, { workspaceId: ctx.query.get("workspaceId") ?? "" });
    const app = appOf(controls.state, ws.id);
    return {
      installations: app.installations,
      links: app.links,
      configured: app.configured,
      verifiedAt: app.verifiedAt,
      appId: app.appId,
      signIn: app.signIn,
      privateKey: app.privateKey ? "(secret)" : null,
      webhookSecret: app.webhookSecret ? "(secret)" : null,
    };
  });
  r.on("PUT", "/_control/github", (ctx) => {
    const state = controls.state;
    const ws = workspaceOf(state, ctx.body);
    const app = appOf(state, ws.id);
    const b = isRec(ctx.body) ? ctx.body : {};
    if (b.configured === false) Object.assign(app, blank());
    if (b.configured === true && !app.configured) {
      Object.assign(app, { configured: true, appId: 424242, privateKey: "(seeded)" });
      app.webhookSecret = "(seeded)";
    }
    if (typeof b.verified === "boolean") {
      app.verifiedAt = b.verified ? nowIso() : null;
      if (b.verified) app.botLogin ??= `pellmora-${ws.id}[bot]`;
    }
    if (typeof b.signIn === "boolean") app.signIn = b.signIn;
    if (typeof b.reachable === "boolean") app.reachable = b.reachable;
    if (Array.isArray(b.installations)) {
      app.installations = b.installations.filter(isRec).map((i, n) => ({
        id: typeof i.id === "number" ? i.id : 100 + n,
        account: String(i.account ?? "fernhill"),
        type: i.type === "User" ? "User" : "Organization",
        shared: i.shared === true,
      }));
      setGithubConnected(ws.id, app.installations.length > 0);
    }
    if (Array.isArray(b.links)) {
      app.links = b.links.filter(isRec).map((l) => ({
        memberId: String(l.memberId ?? ""),
        login: String(l.login ?? ""),
        status: l.status === "confirmed" ? "confirmed" : "claimed",
        confirmedBy: typeof l.confirmedBy === "string" ? l.confirmedBy : null,
        signedInAt: typeof l.signedInAt === "string" ? l.signedInAt : null,
        actsAsSelf: l.actsAsSelf === true,
      }));
    }
    return {};
  });
  return r;
}
