// A member's own connected accounts: Bitbucket (feature "bitbucket") and GitHub (feature
// "github"). Signing in hands back an address; loading the page there links the account, as
// the service would after its consent screen. Without the feature the routes answer 404.
//
// REST:
// - GET /api/me/bitbucket: {account: {nickname} | null, signIn, actsAsSelf}.
// - POST /api/me/bitbucket/sign-in {act}: {url}; 409 while the workspace hasn't turned
//   signing in on.
// - DELETE /api/me/bitbucket/act: buttons act as the relay again. DELETE /api/me/bitbucket:
//   unlinks.
// - GET /api/workspace/github: the app's settings as the account card reads them
//   ({configured, verifiedAt, appId, botLogin, installations, installUrl, appSettingsUrl,
//   signIn, signInCallbackUrl, webhookUrl}); GET /api/workspace/github/links: {links:
//   [{memberId, login, status, confirmedBy, signedInAt, actsAsSelf}]}.
// - POST /api/me/github/sign-in {act?, identifyOnly?}: {url}; 409 while signing in isn't on.
// - DELETE /api/me/github/act; DELETE /api/me/github: unlinks the viewer's login.
// - GET /api/accounts/sign-in/:token: the sign-in page (no session: the one-time token is the
//   secret); loading it links the account and says so; an unknown or used token says that.
// Controls:
// - GET /_control/accounts: {bitbucket: {[memberId]: record}, github: links, pending: [{service,
//   memberId, url}], bitbucketSignIn, githubSignIn, githubConfigured}.
// - PUT /_control/accounts {bitbucketSignIn?, githubSignIn?, githubConfigured?}.
// - POST /_control/accounts/link {service: "bitbucket" | "github", email, act?, login?,
//   signedIn?}: links that person's account as a finished sign-in would (signedIn false: a
//   login an owner linked before connecting existed).
import { randomBytes } from "node:crypto";
import type { Controls } from "./control.ts";
import { HttpError, Layered, RawReply, field, text, type Ctx, type Router } from "./http.ts";
import { serverAddress } from "./messages.ts";
import { nowIso } from "./named.ts";
import { inWorkspace, type InWorkspace } from "./rest.ts";
import type { State } from "./state.ts";

export const SIGN_IN_PATH = "/api/accounts/sign-in/";

type Service = "bitbucket" | "github";

interface BitbucketRec {
  account: { nickname: string } | null;
  actsAsSelf: boolean;
}

export interface GithubLinkRec {
  memberId: string;
  workspaceId: string;
  login: string;
  status: "claimed" | "confirmed";
  confirmedBy: string | null;
  signedInAt: string | null;
  actsAsSelf: boolean;
}

interface Pending {
  service: Service;
  memberId: string;
  workspaceId: string;
  act: boolean;
  url: string;
}

interface Accounts {
  bitbucket: Map<string, BitbucketRec>;
  github: GithubLinkRec[];
  pending: Map<string, Pending>;
  bitbucketSignIn: boolean;
  githubSignIn: boolean;
  githubConfigured: boolean;
}

const stores = new WeakMap<State, Accounts>();

function accountsOf(state: State): Accounts {
  let s = stores.get(state);
  if (!s) {
    s = {
      bitbucket: new Map(),
      github: [],
      pending: new Map(),
      bitbucketSignIn: true,
      githubSignIn: true,
      githubConfigured: true,
    };
    stores.set(state, s);
  }
  return s;
}

/** The member's GitHub link in this workspace, if any (the GitHub App's people list reads it). */
export function githubLinksOf(state: State, workspaceId: string): GithubLinkRec[] {
  return accountsOf(state).github.filter((l) => l.workspaceId === workspaceId);
}

/** The member's linked Bitbucket account (the feeds' relay may post as it). */
export function bitbucketAccountOf(
  state: State,
  memberId: string,
): { nickname: string; actsAsSelf: boolean } | null {
  const rec = accountsOf(state).bitbucket.get(memberId);
  return rec?.account ? { nickname: rec.account.nickname, actsAsSelf: rec.actsAsSelf } : null;
}

/** Links (or, without a nickname, unlinks) the member's Bitbucket account. */
export function setBitbucketAccount(
  state: State,
  memberId: string,
  nickname: string | null,
  act: boolean,
): void {
  const s = accountsOf(state);
  if (nickname) linkBitbucket(s, memberId, nickname, act);
  else s.bitbucket.delete(memberId);
}

/** A sign-in path without its one-time token, for the request record. */
export function withoutSignInToken(path: string): string {
  return path.startsWith(SIGN_IN_PATH) ? `${SIGN_IN_PATH}(secret)` : path;
}

const escapeHtml = (s: string) =>
  s.replace(
    /[&<>"']/g,
    (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" })[c]!,
  );

function page(status: number, title: string, line: string): RawReply {
  const html = `<!doctype html><meta charset="utf-8"><title>${escapeHtml(title)}</title><h1>${escapeHtml(title)}</h1><p>${escapeHtml(line)}</p>`;
  return new RawReply(
    "text/html; charset=utf-8",
    Buffer.from(html),
    { "Content-Security-Policy": "default-src 'none'", "Referrer-Policy": "no-referrer" },
    status,
  );
}

function linkBitbucket(s: Accounts, memberId: string, nickname: string, act: boolean): void {
  const now = s.bitbucket.get(memberId);
  s.bitbucket.set(memberId, {
    account: { nickname },
    // Signing in again without asking to act keeps what was chosen before.
    actsAsSelf: act || (now?.actsAsSelf ?? false),
  });
}

function linkGithub(
  s: Accounts,
  workspaceId: string,
  memberId: string,
  login: string,
  act: boolean,
  signedIn = true,
): void {
  const kept = s.github.filter((l) => !(l.workspaceId === workspaceId && l.memberId === memberId));
  kept.push({
    memberId,
    workspaceId,
    login,
    status: "confirmed",
    confirmedBy: signedIn ? null : "owner",
    signedInAt: signedIn ? nowIso() : null,
    actsAsSelf: signedIn && act,
  });
  s.github = kept;
}

export function accountsApi(controls: Controls, below: Router): Router {
  const r = new Layered(below);
  const st = (): State => controls.state;

  const at = (ctx: Ctx, feature: string): InWorkspace => {
    const where = inWorkspace(st(), ctx);
    if (!where.ws.features.includes(feature)) throw new HttpError(404, "Not found.");
    return where;
  };

  const startSignIn = (ctx: Ctx, where: InWorkspace, service: Service, act: boolean) => {
    const token = randomBytes(18).toString("base64url");
    const url = `${serverAddress(ctx)}${SIGN_IN_PATH}${token}`;
    accountsOf(st()).pending.set(token, {
      service,
      memberId: where.me.id,
      workspaceId: where.ws.id,
      act,
      url,
    });
    return { url };
  };

  // ---- Bitbucket ----

  r.on("GET", "/api/me/bitbucket", (ctx) => {
    const where = at(ctx, "bitbucket");
    const s = accountsOf(st());
    const mine = s.bitbucket.get(where.me.id);
    return {
      account: mine?.account ?? null,
      signIn: s.bitbucketSignIn,
      actsAsSelf: mine?.actsAsSelf ?? false,
    };
  });
  r.on("POST", "/api/me/bitbucket/sign-in", (ctx) => {
    const where = at(ctx, "bitbucket");
    if (!accountsOf(st()).bitbucketSignIn) {
      throw new HttpError(409, "Signing in with Bitbucket isn't on for this workspace.");
    }
    return startSignIn(ctx, where, "bitbucket", field(ctx.body, "act") === true);
  });
  r.on("DELETE", "/api/me/bitbucket/act", (ctx) => {
    const where = at(ctx, "bitbucket");
    const mine = accountsOf(st()).bitbucket.get(where.me.id);
    if (mine) mine.actsAsSelf = false;
    return {};
  });
  r.on("DELETE", "/api/me/bitbucket", (ctx) => {
    const where = at(ctx, "bitbucket");
    accountsOf(st()).bitbucket.delete(where.me.id);
    return {};
  });

  // ---- GitHub ----

  r.on("GET", "/api/workspace/github", (ctx) => {
    const where = at(ctx, "github");
    const s = accountsOf(st());
    const base = serverAddress(ctx);
    return {
      configured: s.githubConfigured,
      verifiedAt: s.githubConfigured ? "2026-01-05T09:00:00.000Z" : null,
      appId: s.githubConfigured ? 424242 : null,
      botLogin: s.githubConfigured ? "pellmora-fernhill[bot]" : null,
      installations: s.githubConfigured
        ? [{ id: 1, account: "fernhill", type: "Organization" }]
        : [],
      installUrl: null,
      appSettingsUrl: null,
      signIn: s.githubConfigured && s.githubSignIn,
      signInCallbackUrl: `${base}/api/github/sign-in/callback`,
      webhookUrl: `${base}/api/github/webhook/${where.ws.id}`,
    };
  });
  r.on("GET", "/api/workspace/github/links", (ctx) => {
    const where = at(ctx, "github");
    return {
      links: githubLinksOf(st(), where.ws.id).map(({ workspaceId: _ws, ...link }) => link),
    };
  });
  r.on("POST", "/api/me/github/sign-in", (ctx) => {
    const where = at(ctx, "github");
    const s = accountsOf(st());
    if (!s.githubConfigured || !s.githubSignIn) {
      throw new HttpError(409, "Signing in with GitHub isn't on for this workspace.");
    }
    const act = field(ctx.body, "act") === true && field(ctx.body, "identifyOnly") !== true;
    return startSignIn(ctx, where, "github", act);
  });
  r.on("DELETE", "/api/me/github/act", (ctx) => {
    const where = at(ctx, "github");
    const mine = githubLinksOf(st(), where.ws.id).find((l) => l.memberId === where.me.id);
    if (mine) mine.actsAsSelf = false;
    return {};
  });
  r.on("DELETE", "/api/me/github", (ctx) => {
    const where = at(ctx, "github");
    const s = accountsOf(st());
    s.github = s.github.filter(
      (l) => !(l.workspaceId === where.ws.id && l.memberId === where.me.id),
    );
    return {};
  });

  // ---- The sign-in page ----

  r.on("GET", `${SIGN_IN_PATH}:token`, (ctx) => {
    const state = st();
    const s = accountsOf(state);
    const pending = s.pending.get(ctx.params.token ?? "");
    if (!pending) {
      return page(404, "Sign-in expired", "This sign-in address was used or has expired.");
    }
    s.pending.delete(ctx.params.token!);
    const member = state.members.find((m) => m.id === pending.memberId);
    const handle = member?.handle ?? "someone";
    if (pending.service === "bitbucket") {
      linkBitbucket(s, pending.memberId, handle, pending.act);
      return page(200, "Bitbucket connected", "You can close this window and go back to Pellmora.");
    }
    linkGithub(s, pending.workspaceId, pending.memberId, handle, pending.act);
    return page(200, "GitHub connected", "You can close this window and go back to Pellmora.");
  });

  return r;
}

export function accountsControl(controls: Controls, below: Router): Router {
  const r = new Layered(below);
  r.on("GET", "/_control/accounts", () => {
    const s = accountsOf(controls.state);
    return {
      bitbucket: Object.fromEntries(s.bitbucket),
      github: s.github,
      pending: [...s.pending.values()].map(({ service, memberId, url }) => ({
        service,
        memberId,
        url,
      })),
      bitbucketSignIn: s.bitbucketSignIn,
      githubSignIn: s.githubSignIn,
      githubConfigured: s.githubConfigured,
    };
  });
  r.on("PUT", "/_control/accounts", (ctx) => {
    const s = accountsOf(controls.state);
    for (const key of ["bitbucketSignIn", "githubSignIn", "githubConfigured"] as const) {
      const value = field(ctx.body, key);
      if (typeof value === "boolean") s[key] = value;
    }
    return {};
  });
  r.on("POST", "/_control/accounts/link", (ctx) => {
    const state = controls.state;
    const s = accountsOf(state);
    const service = text(ctx.body, "service");
    const email = text(ctx.body, "email").toLowerCase();
    const user = state.users.find((u) => u.email.toLowerCase() === email);
    if (!user) throw new HttpError(404, "No such person.");
    const act = field(ctx.body, "act") === true;
    const members = state.members.filter((m) => m.userId === user.id);
    if (!members.length) throw new HttpError(404, "That person isn't in a workspace.");
    for (const member of members) {
      const login = text(ctx.body, "login") || member.handle;
      if (service === "bitbucket") linkBitbucket(s, member.id, login, act);
      else if (service === "github") {
        linkGithub(
          s,
          member.workspaceId,
          member.id,
          login,
          act,
          field(ctx.body, "signedIn") !== false,
        );
      } else throw new HttpError(400, 'The service is "bitbucket" or "github".');
    }
    return {};
  });
  return r;
}
