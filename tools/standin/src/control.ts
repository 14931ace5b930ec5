// Test control, outside /api/: reset, seed, flags, versions, failures and dropped sockets.
import { benchWorkspace } from "./bench.ts";
import { ALL_FEATURES } from "./features.ts";
import { HttpError, Router, field } from "./http.ts";
import type { Realtime } from "./realtime.ts";
import {
  addAgent,
  addHuman,
  addMessage,
  addRoom,
  addUser,
  addWorkspace,
  seedState,
  type MemberRec,
  type State,
} from "./state.ts";

/** One planned failure of a coming /api/ request. */
export interface FailRule {
  status: number;
  /** Sent as {error}; without it the body is `text`, or empty. */
  error?: string;
  text?: string;
  method?: string;
  /** Matches request paths that start with it. */
  path?: string;
  /** Cut the connection instead of answering (the client can't reach the server). */
  drop?: boolean;
  times: number;
}

/** A coming /api/ request that answers late (an older answer arriving after a newer one). */
export interface DelayRule {
  ms: number;
  /** Wait until released instead of for `ms`. */
  hold?: boolean;
  method?: string;
  /** Matches request paths that start with it. */
  path?: string;
  /** Query fields that must hold exactly these values. */
  query?: Record<string, string>;
  times: number;
}

export interface Controls {
  state: State;
  failures: FailRule[];
  delays: DelayRule[];
  /** Requests held by a rule, waiting for a release. */
  held: (() => void)[];
  /** Every /api/ request that reached a route, oldest first (recorder.ts). */
  recorded: RecordedCall[];
}

export interface RecordedCall {
  method: string;
  path: string;
  query: Record<string, string>;
  body: unknown;
  memberId: string | null;
  at: string;
}

interface SeedUser {
  name: string;
  email: string;
  password: string;
}

interface SeedWorkspace {
  name: string;
  /** Members by email, with their role. */
  members?: { email: string; role?: string }[];
  rooms?: string[];
  agents?: { name: string; ownerEmail: string; runtime?: string }[];
  features?: string[];
}

function list<T>(value: unknown): T[] {
  return Array.isArray(value) ? (value as T[]) : [];
}

export function takeFailure(controls: Controls, method: string, path: string): FailRule | null {
  const index = controls.failures.findIndex(
    (f) => (!f.method || f.method === method) && (!f.path || path.startsWith(f.path)),
  );
  if (index < 0) return null;
  const rule = controls.failures[index]!;
  rule.times -= 1;
  if (rule.times <= 0) controls.failures.splice(index, 1);
  return rule;
}

/** Waits as the first rule matching the request says (not at all when none does). */
export function waitAsAsked(
  controls: Controls,
  method: string,
  path: string,
  query: URLSearchParams,
): Promise<void> | null {
  const index = controls.delays.findIndex(
    (d) =>
      (!d.method || d.method === method) &&
      (!d.path || path.startsWith(d.path)) &&
      Object.entries(d.query ?? {}).every(([k, v]) => query.get(k) === v),
  );
  if (index < 0) return null;
  const rule = controls.delays[index]!;
  rule.times -= 1;
  if (rule.times <= 0) controls.delays.splice(index, 1);
  if (rule.hold) return new Promise((done) => controls.held.push(done));
  return new Promise((done) => setTimeout(done, rule.ms));
}

function applySeed(st: State, body: unknown) {
  const users = list<SeedUser>(field(body, "users")).map((u) =>
    addUser(st, u.name, u.email, u.password),
  );
  const workspaces = list<SeedWorkspace>(field(body, "workspaces")).map((spec) => {
    const ws = addWorkspace(st, spec.name);
    if (spec.features) ws.features = [...spec.features];
    const members: MemberRec[] = [];
    for (const m of spec.members ?? []) {
      const user = st.users.find((u) => u.email === m.email.toLowerCase());
      if (!user) throw new HttpError(400, `No user ${m.email} to add to ${spec.name}.`);
      members.push(addHuman(st, ws, user, m.role ?? "member"));
    }
    const founder = members[0];
    if (founder) {
      for (const name of spec.rooms ?? ["general"]) {
        const room = addRoom(st, ws, name, members, founder);
        if (name === "general") addMessage(st, room, founder, `Welcome to ${spec.name}.`);
      }
    }
    for (const a of spec.agents ?? []) {
      const owner = members.find((m) => m.email === a.ownerEmail.toLowerCase());
      if (!owner) throw new HttpError(400, `No member ${a.ownerEmail} to own ${a.name}.`);
      addAgent(st, ws, a.name, owner, a.runtime ?? "claude-code", "seal");
    }
    return { id: ws.id, name: ws.name, inviteCode: ws.inviteCode };
  });
  return { users: users.map((u) => ({ id: u.id, email: u.email })), workspaces };
}

export function controlRoutes(controls: Controls, realtime: Realtime): Router {
  const r = new Router();
  const st = () => controls.state;
  const workspacesFor = (id: unknown) =>
    typeof id === "string" && id ? st().workspaces.filter((w) => w.id === id) : st().workspaces;

  r.on("POST", "/_control/reset", () => {
    controls.state = seedState();
    controls.failures.length = 0;
    controls.delays.length = 0;
    controls.recorded.length = 0;
    for (const go of controls.held.splice(0)) go();
    realtime.drop();
    return { ok: true };
  });

  r.on("POST", "/_control/seed", ({ body }) => applySeed(st(), body));
  // Benchmarks only: thousands of members and conversations at once (src/bench.ts).
  r.on("POST", "/_control/bench/workspace", ({ body }) => benchWorkspace(st(), body));

  r.on("PUT", "/_control/features", ({ body }) => {
    const targets = workspacesFor(field(body, "workspaceId"));
    const set = field(body, "features");
    const disable = list<string>(field(body, "disable"));
    const enable = list<string>(field(body, "enable"));
    for (const ws of targets) {
      if (Array.isArray(set)) ws.features = set.map(String);
      ws.features = ws.features.filter((f) => !disable.includes(f));
      for (const f of enable) if (!ws.features.includes(f)) ws.features.push(f);
    }
    return targets.map((w) => ({ id: w.id, features: w.features }));
  });

  r.on("PUT", "/_control/server", ({ body }) => {
    const server = st().server;
    const version = field(body, "version");
    if (version === null || typeof version === "string") server.version = version;
    const inWorkspace = field(body, "versionInWorkspace");
    if (typeof inWorkspace === "boolean") server.versionInWorkspace = inWorkspace;
    const mail = field(body, "mail");
    if (typeof mail === "boolean") server.mail = mail;
    return server;
  });

  r.on("POST", "/_control/fail-next", ({ body }) => {
    const status = Number(field(body, "status") ?? 500);
    if (!Number.isInteger(status) || status < 100 || status > 599) {
      throw new HttpError(400, "status must be an HTTP status.");
    }
    const str = (name: string) => {
      const v = field(body, name);
      return typeof v === "string" ? v : undefined;
    };
    const rule: FailRule = {
      status,
      error: str("error"),
      text: str("text"),
      method: str("method")?.toUpperCase(),
      path: str("path"),
      drop: field(body, "drop") === true,
      times: Math.max(1, Number(field(body, "times") ?? 1) || 1),
    };
    controls.failures.push(rule);
    return rule;
  });

  // {ms | hold: true, method?, path?, query?: {q: "la"}, times?}: the next matching requests
  // answer `ms` late, or wait for /_control/delay-release.
  r.on("POST", "/_control/delay-next", ({ body }) => {
    const hold = field(body, "hold") === true;
    const ms = hold ? 0 : Number(field(body, "ms"));
    if (!Number.isInteger(ms) || ms < 0 || ms > 60_000) {
      throw new HttpError(400, "ms must be a whole number from 0 to 60,000.");
    }
    const str = (name: string) => {
      const v = field(body, name);
      return typeof v === "string" ? v : undefined;
    };
    const query = field(body, "query");
    const rule: DelayRule = {
      ms,
      hold,
      method: str("method")?.toUpperCase(),
      path: str("path"),
      query:
        query && typeof query === "object"
          ? Object.fromEntries(Object.entries(query).map(([k, v]) => [k, String(v)]))
          : undefined,
      times: Math.max(1, Number(field(body, "times") ?? 1) || 1),
    };
    controls.delays.push(rule);
    return rule;
  });

  r.on("GET", "/_control/delays", () => ({
    rules: controls.delays,
    held: controls.held.length,
  }));

  r.on("POST", "/_control/delay-release", () => {
    const held = controls.held.splice(0);
    for (const go of held) go();
    return { released: held.length };
  });

  r.on("POST", "/_control/fail-clear", () => {
    controls.failures.length = 0;
    return { ok: true };
  });

  r.on("POST", "/_control/revoke", ({ body }) => {
    const email = field(body, "email");
    const user = st().users.find((u) => u.email === String(email ?? "").toLowerCase());
    let revoked = 0;
    for (const [token, userId] of [...st().sessions]) {
      if (!email || userId === user?.id) {
        st().sessions.delete(token);
        revoked += 1;
      }
    }
    return { revoked };
  });

  r.on("POST", "/_control/drop-sockets", ({ body }) => {
    const id = field(body, "workspaceId");
    return { dropped: realtime.drop(typeof id === "string" ? id : undefined) };
  });

  r.on("POST", "/_control/push", ({ body }) => {
    const event = field(body, "event");
    if (!event || typeof event !== "object") throw new HttpError(400, "event must be an object.");
    let sent = 0;
    for (const ws of workspacesFor(field(body, "workspaceId"))) {
      sent += realtime.broadcast(ws.id, event as Record<string, unknown>);
    }
    return { sent };
  });

  r.on("GET", "/_control/state", () => {
    const s = st();
    return {
      server: s.server,
      users: s.users.map((u) => ({ id: u.id, name: u.name, email: u.email })),
      workspaces: s.workspaces,
      members: s.members,
      conversations: s.conversations,
      sessions: s.sessions.size,
      sockets: realtime.summary(),
      failures: controls.failures,
      allFeatures: ALL_FEATURES,
    };
  });

  return r;
}
