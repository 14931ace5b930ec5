// What rooms follow: GitHub repositories (feature "github-notifications") and the feed
// services (feature "feeds"). Without the feature the routes answer 404, as an older server.
//
// REST (a room the viewer may read; changing needs its members, 403 otherwise):
// - GET /api/rooms/:id/github: {subscriptions: [{id, repository, features, branches (null: the
//   default branch), labels, skipDrafts, onlyMembers, skipBots, workflowMode, workflowNames,
//   workflowEvents, workflowLogs, createdBy, createdAt}]}; the optional groups (drafts, people
//   and bots; Actions; logs) are left out while a control turns them off, as an older server.
// - POST /api/rooms/:id/github {action?, repository, features?, branches?, labels?,
//   workflowMode?, workflowNames?, workflowEvents?, skipDrafts?, onlyMembers?, skipBots?}:
//   follows it with the default features (issues, pulls, commits, releases, deployments) plus
//   those named; following it again only adds features, and replaces the options given.
//   {subscription, subscriptions}.
// - PUT /api/rooms/:id/github/:subscriptionId {features, branches, labels, …the optional
//   fields}: replaces the whole filter set; workflowLogs only by workspace owners (403).
//   {subscription}; 404 when it isn't followed.
// - GET /api/workspace/github/repositories: {repositories: ["owner/name", …]}; 409 until the
//   workspace's GitHub is connected (githubLink.ts).
// - POST /api/rooms/:id/github/unsubscribe {repository, features?}: the features named stop,
//   the others stay; none named (or none left) stops the repository. {repository, features
//   (what's left; [] once it's stopped), removed, subscriptions}; 404 when it isn't followed.
// - GET /api/rooms/:id/feeds?service=: {subscriptions: [{service, scope, features, createdBy,
//   createdAt}]}; POST {service, scope, features?} (every feature of the service when none is
//   named; again only adds) and POST …/feeds/unsubscribe {service, scope, features?} answer as
//   GitHub's. A scope matches whatever its case.
// Controls: GET /_control/follows: {github: {[roomId]: subscriptions}, feeds: {…}};
// PUT /_control/follows/github-fields {drafts?, workflows?, logs?}: which optional groups the
// server knows (all at first); PUT /_control/github/connected {workspaceId?, on,
// repositories?}: connects the workspace's GitHub (or not), with the repositories it reaches.
import type { Controls } from "./control.ts";
import { HttpError, Layered, field, text, type Ctx, type Router } from "./http.ts";
import { isRec, nowIso, workspaceOf } from "./named.ts";
import type { Realtime } from "./realtime.ts";
import { conversationFor, inWorkspace, type InWorkspace } from "./rest.ts";
import type { ConversationRec, State } from "./state.ts";
import { isGithubConnected, resetGithubLinks, setGithubConnected } from "./githubLink.ts";

type Rec = Record<string, unknown>;

export const GITHUB_FEATURES = [
  "issues",
  "pulls",
  "commits",
  "releases",
  "deployments",
  "reviews",
  "comments",
  "branches",
  "workflows",
];
const GITHUB_DEFAULTS = GITHUB_FEATURES.slice(0, 5);
const WORKFLOW_MODES = ["all", "changes", "failures"];

export const FEED_FEATURES: Record<string, string[]> = {
  linear: ["issues", "comments", "projects"],
  sentry: ["issues", "alerts", "metrics"],
  pagerduty: ["incidents", "notes"],
  vercel: ["production", "previews"],
  jira: ["issues", "comments"],
  stripe: ["payments", "disputes", "subscriptions", "payouts"],
  bitbucket: ["pulls", "pushes", "pipelines", "comments"],
};

const REPOSITORY = /^[A-Za-z0-9-]{1,39}\/[A-Za-z0-9._-]{1,100}$/;
const SCOPE_MAX = 200;

interface Follow extends Rec {
  features: string[];
  createdBy: string;
  createdAt: string;
}

/** The optional GitHub filter groups the server answers with. */
interface GithubFields {
  drafts: boolean;
  workflows: boolean;
  logs: boolean;
}

interface Follows {
  /** Room id → its subscriptions. */
  github: Map<string, Follow[]>;
  feeds: Map<string, Follow[]>;
  fields: GithubFields;
  /** Workspace id → the repositories its GitHub App reaches. */
  repositories: Map<string, string[]>;
  nextId: number;
}

const ALL_FIELDS: GithubFields = { drafts: true, workflows: true, logs: true };
const DEFAULT_REPOSITORIES = ["fernhill/atlas", "fernhill/web", "fernhill/api", "fernhill/docs"];

const stores = new WeakMap<State, Follows>();

function followsOf(state: State): Follows {
  let s = stores.get(state);
  if (!s) {
    s = {
      github: new Map(),
      feeds: new Map(),
      fields: { ...ALL_FIELDS },
      repositories: new Map(),
      nextId: 1,
    };
    stores.set(state, s);
  }
  return s;
}

/** The work seed's part: no room follows anything. */
export function resetFollows(state: State): void {
  const s = followsOf(state);
  s.github.clear();
  s.feeds.clear();
  s.fields = { ...ALL_FIELDS };
  s.repositories.clear();
  resetGithubLinks();
}

/** The subscription as the server answers it: the groups it doesn't know left out. */
function githubView(sub: Follow, fields: GithubFields): Rec {
  const out: Rec = { ...sub };
  if (!fields.drafts) for (const k of ["skipDrafts", "onlyMembers", "skipBots"]) delete out[k];
  if (!fields.workflows)
    for (const k of ["workflowMode", "workflowNames", "workflowEvents"]) delete out[k];
  if (!fields.logs) delete out.workflowLogs;
  return out;
}

/** Features in the order of their service's list. */
const ordered = (all: string[], some: Iterable<string>) => {
  const set = new Set(some);
  return all.filter((f) => set.has(f));
};

function featuresOf(body: unknown, all: string[], label: string): string[] | null {
  const given = field(body, "features");
  if (given === undefined || given === null) return null;
  if (!Array.isArray(given) || given.some((f) => typeof f !== "string")) {
    throw new HttpError(400, "features is a list of names.");
  }
  const names = (given as string[]).map((f) => f.trim().toLowerCase()).filter(Boolean);
  const unknown = names.find((f) => !all.includes(f));
  if (unknown)
    throw new HttpError(400, `${label} has no ${unknown}: choose from ${all.join(", ")}.`);
  return names;
}

const strings = (v: unknown, name: string): string[] => {
  if (!Array.isArray(v) || v.some((x) => typeof x !== "string")) {
    throw new HttpError(400, `${name} is a list.`);
  }
  return (v as string[]).map((x) => x.trim()).filter(Boolean);
};

/** GitHub's options a body gives, checked. */
function githubOptions(b: Rec): Rec {
  const out: Rec = {};
  // Null branches: the default branch only.
  if (b.branches === null) out.branches = null;
  for (const name of ["branches", "labels", "workflowNames", "workflowEvents"]) {
    if (b[name] !== undefined && b[name] !== null) out[name] = strings(b[name], name);
  }
  if (b.workflowMode !== undefined) {
    if (typeof b.workflowMode !== "string" || !WORKFLOW_MODES.includes(b.workflowMode)) {
      throw new HttpError(400, "workflowMode is all, changes or failures.");
    }
    out.workflowMode = b.workflowMode;
  }
  for (const name of ["skipDrafts", "onlyMembers", "skipBots", "workflowLogs"]) {
    if (b[name] === undefined) continue;
    if (typeof b[name] !== "boolean") throw new HttpError(400, `${name} is true or false.`);
    out[name] = b[name];
  }
  return out;
}

export function followsApi(controls: Controls, _realtime: Realtime, below: Router): Router {
  const r = new Layered(below);
  const st = (): State => controls.state;

  /** The room, once the workspace has the feature; changing it needs its members. */
  const roomFor = (ctx: Ctx, feature: string, change: boolean) => {
    const state = st();
    const at: InWorkspace = inWorkspace(state, ctx);
    if (!at.ws.features.includes(feature)) throw new HttpError(404, "Not found.");
    const room: ConversationRec = conversationFor(state, at, ctx.params.id!);
    if (room.kind !== "room") throw new HttpError(400, "Only rooms follow things.");
    if (change && !room.memberIds.includes(at.me.id)) {
      throw new HttpError(403, `Join #${room.name ?? "the room"} first.`);
    }
    return { at, room };
  };

  const listOf = (map: Map<string, Follow[]>, roomId: string) => {
    let list = map.get(roomId);
    if (!list) {
      list = [];
      map.set(roomId, list);
    }
    return list;
  };

  // ---- GitHub ----

  const repositoryOf = (body: unknown) => {
    const repository = text(body, "repository").trim();
    if (!REPOSITORY.test(repository)) {
      throw new HttpError(400, "Which repository? Give it as owner/repo.");
    }
    return repository;
  };
  const sameRepo = (a: unknown, b: string) =>
    typeof a === "string" && a.toLowerCase() === b.toLowerCase();

  const githubList = (list: Follow[]) => list.map((x) => githubView(x, followsOf(st()).fields));
  const newId = (prefix: string) => `${prefix}-${followsOf(st()).nextId++}`;

  r.on("GET", "/api/rooms/:id/github", (ctx) => {
    const { room } = roomFor(ctx, "github-notifications", false);
    return { subscriptions: githubList(followsOf(st()).github.get(room.id) ?? []) };
  });

  r.on("GET", "/api/workspace/github/repositories", (ctx) => {
    const at = inWorkspace(st(), ctx);
    if (!isGithubConnected(at.ws.id)) {
      throw new HttpError(409, "GitHub isn't connected to this workspace.");
    }
    return { repositories: followsOf(st()).repositories.get(at.ws.id) ?? DEFAULT_REPOSITORIES };
  });

  r.on("PUT", "/api/rooms/:id/github/:subscriptionId", (ctx) => {
    const { at, room } = roomFor(ctx, "github-notifications", true);
    const b = isRec(ctx.body) ? ctx.body : {};
    const list = listOf(followsOf(st()).github, room.id);
    const sub = list.find((x) => x.id === ctx.params.subscriptionId);
    if (!sub) throw new HttpError(404, "This room doesn't follow that repository.");
    const features = featuresOf(b, GITHUB_FEATURES, "GitHub");
    if (!features?.length) throw new HttpError(400, "Follow at least one thing.");
    const options = githubOptions(b);
    if (options.workflowLogs !== undefined && options.workflowLogs !== sub.workflowLogs) {
      if (at.me.role !== "owner") {
        throw new HttpError(403, "Only workspace owners choose whether failed logs show.");
      }
    }
    sub.features = ordered(GITHUB_FEATURES, features);
    Object.assign(sub, options);
    if (!("branches" in options)) sub.branches = null;
    return { subscription: githubView(sub, followsOf(st()).fields) };
  });

  r.on("POST", "/api/rooms/:id/github", (ctx) => {
    const { at, room } = roomFor(ctx, "github-notifications", true);
    const b = isRec(ctx.body) ? ctx.body : {};
    const action = text(b, "action");
    if (action && action !== "subscribe") throw new HttpError(400, "action is subscribe.");
    const repository = repositoryOf(b);
    const named = featuresOf(b, GITHUB_FEATURES, "GitHub") ?? [];
    const options = githubOptions(b);
    // Workflow options mean following workflows.
    if (["workflowMode", "workflowNames", "workflowEvents"].some((k) => k in options)) {
      named.push("workflows");
    }
    const list = listOf(followsOf(st()).github, room.id);
    let sub = list.find((x) => sameRepo(x.repository, repository));
    if (sub) {
      sub.features = ordered(GITHUB_FEATURES, [...sub.features, ...named]);
      Object.assign(sub, options);
    } else {
      sub = {
        id: newId("ghs"),
        repository,
        features: ordered(GITHUB_FEATURES, [...GITHUB_DEFAULTS, ...named]),
        branches: null,
        labels: [],
        skipDrafts: false,
        onlyMembers: false,
        skipBots: false,
        workflowMode: "all",
        workflowNames: [],
        workflowEvents: [],
        workflowLogs: false,
        ...options,
        createdBy: at.me.id,
        createdAt: nowIso(),
      };
      list.push(sub);
    }
    const fields = followsOf(st()).fields;
    return { subscription: githubView(sub, fields), subscriptions: githubList(list) };
  });

  r.on("POST", "/api/rooms/:id/github/unsubscribe", (ctx) => {
    const { room } = roomFor(ctx, "github-notifications", true);
    const repository = repositoryOf(ctx.body);
    const named = featuresOf(ctx.body, GITHUB_FEATURES, "GitHub");
    const list = listOf(followsOf(st()).github, room.id);
    const sub = list.find((x) => sameRepo(x.repository, repository));
    if (!sub) throw new HttpError(404, `This room doesn't follow ${repository}.`);
    const answer = stop(list, sub, named, { repository: sub.repository });
    return { ...answer, subscriptions: githubList(list) };
  });

  /** Stops the features named (all of them when none is), the follow itself once none is left. */
  function stop(list: Follow[], sub: Follow, named: string[] | null, what: Rec) {
    const left = named?.length ? sub.features.filter((f) => !named.includes(f)) : [];
    const removed = left.length === 0;
    if (removed) list.splice(list.indexOf(sub), 1);
    else sub.features = left;
    return { ...what, features: left, removed, subscriptions: list };
  }

  // ---- Feeds ----

  const feedOf = (body: unknown) => {
    const service = text(body, "service").trim().toLowerCase();
    const all = FEED_FEATURES[service];
    if (!all)
      throw new HttpError(400, `service is one of ${Object.keys(FEED_FEATURES).join(", ")}.`);
    const scope = text(body, "scope").trim();
    if (!scope || [...scope].length > SCOPE_MAX)
      throw new HttpError(400, "Which one? Give its scope.");
    return { service, scope, all };
  };
  const sameFeed = (x: Follow, service: string, scope: string) =>
    x.service === service && String(x.scope).toLowerCase() === scope.toLowerCase();
  const label = (service: string) =>
    ({ pagerduty: "PagerDuty" })[service] ?? service[0]!.toUpperCase() + service.slice(1);

  r.on("GET", "/api/rooms/:id/feeds", (ctx) => {
    const { room } = roomFor(ctx, "feeds", false);
    const service = ctx.query.get("service");
    const list = followsOf(st()).feeds.get(room.id) ?? [];
    return { subscriptions: service ? list.filter((x) => x.service === service) : list };
  });

  r.on("POST", "/api/rooms/:id/feeds", (ctx) => {
    const { at, room } = roomFor(ctx, "feeds", true);
    const { service, scope, all } = feedOf(ctx.body);
    const named = featuresOf(ctx.body, all, label(service));
    const list = listOf(followsOf(st()).feeds, room.id);
    let sub = list.find((x) => sameFeed(x, service, scope));
    if (sub) sub.features = ordered(all, [...sub.features, ...(named?.length ? named : all)]);
    else {
      sub = {
        id: newId("fds"),
        service,
        scope,
        features: ordered(all, named?.length ? named : all),
        createdBy: at.me.id,
        createdAt: nowIso(),
      };
      list.push(sub);
    }
    return { subscription: sub, subscriptions: list };
  });

  r.on("POST", "/api/rooms/:id/feeds/unsubscribe", (ctx) => {
    const { room } = roomFor(ctx, "feeds", true);
    const { service, scope, all } = feedOf(ctx.body);
    const named = featuresOf(ctx.body, all, label(service));
    const list = listOf(followsOf(st()).feeds, room.id);
    const sub = list.find((x) => sameFeed(x, service, scope));
    if (!sub) throw new HttpError(404, `This room doesn't follow ${scope}.`);
    return stop(list, sub, named, { service, scope: sub.scope });
  });

  return r;
}

export function followsControl(controls: Controls, below: Router): Router {
  const r = new Layered(below);
  r.on("GET", "/_control/follows", () => {
    const s = followsOf(controls.state);
    return { github: Object.fromEntries(s.github), feeds: Object.fromEntries(s.feeds) };
  });
  // The connected flags live beside the state, so a reset forgets them here.
  r.on("POST", "/_control/reset", (ctx) => {
    resetGithubLinks();
    return below.match("POST", "/_control/reset")!.handler(ctx);
  });
  r.on("PUT", "/_control/follows/github-fields", ({ body }) => {
    const s = followsOf(controls.state);
    for (const name of ["drafts", "workflows", "logs"] as const) {
      const on = field(body, name);
      if (typeof on === "boolean") s.fields[name] = on;
    }
    return s.fields;
  });
  r.on("PUT", "/_control/github/connected", ({ body }) => {
    const ws = workspaceOf(controls.state, body);
    setGithubConnected(ws.id, field(body, "on") !== false);
    const repositories = field(body, "repositories");
    if (Array.isArray(repositories)) {
      followsOf(controls.state).repositories.set(ws.id, strings(repositories, "repositories"));
    }
    return { workspaceId: ws.id, on: isGithubConnected(ws.id) };
  });
  return r;
}

/** The rooms that follow something of a feed service, for the workspace's feed sources. */
export function feedFollowers(state: State, service: string): { roomId: string; scope: string }[] {
  return [...followsOf(state).feeds].flatMap(([roomId, list]) =>
    list.filter((x) => x.service === service).map((x) => ({ roomId, scope: String(x.scope) })),
  );
}
