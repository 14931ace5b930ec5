// Computers: gateways with one-time tokens and the commands that use them, and control hooks
// that bring a gateway online as a real one would once it connects.
//
// A computer's setup for agents (its owner only; 403 "Only {owner} …" to anyone else):
// - GET /api/gateways/:id/setup: {defaults, inventory}. `defaults` (its defaults for new
//   agents: {template, accessLevel, commandGroups, web, inherit}) is null until set; `inventory`
//   (what its owner's own Claude Code and Codex setups hold) null until its gateway reports it.
// - PUT /api/gateways/:id/agent-defaults {template, accessLevel, commandGroups, web, inherit}:
//   answers the new setup.
// - PUT /api/gateways/:id/workspace {on}: marks it the workspace's computer (`workspace: true`
//   on the gateway record; workspace agents run there); its owner only; answers the gateway.
// Controls:
// - PUT /_control/gateways/:id/info {...fields}: merges the fields into the computer's `info`
//   (runtimes, workRoot, hostname, platform, statusReporter: false for a gateway too old for
//   status reporters, …) and sends "gateway.updated".
// - PUT /_control/gateways/:id/inventory {inventory}: what its gateway reports (null forgets it).
import { createHash, randomBytes } from "node:crypto";
import { ACCESS_LEVELS, checkedGroups, checkedInherit, checkedTemplate } from "./agentSettings.ts";
import { HttpError, Layered, field, text, type Ctx, type Router } from "./http.ts";
import { firstName, isRec } from "./named.ts";
import type { Controls } from "./control.ts";
import type { Realtime } from "./realtime.ts";
import { userForToken } from "./rest.ts";
import {
  gatewayView,
  inferredAlwaysOn,
  newId,
  type GatewayRec,
  type MemberRec,
  type State,
} from "./state.ts";
import { memberOf, workspacesOf } from "./views.ts";

const NAME_MAX = 60;
const TOKEN_PREFIX = "pc_";
const SECRET_PLACEHOLDER = "<from claude setup-token>";
/** Host header values we are willing to write into copied commands. */
const HOST = /^[A-Za-z0-9.-]+(:\d{1,5})?$|^\[[0-9A-Fa-f:.]+\](:\d{1,5})?$/;

type Rec = Record<string, unknown>;

/** Computers' defaults for new agents and what their gateways report of their owners' setups. */
interface SetupStore {
  defaults: Map<string, Rec>;
  inventory: Map<string, Rec>;
}

const setupStores = new WeakMap<State, SetupStore>();

export function setupStore(state: State): SetupStore {
  let s = setupStores.get(state);
  if (!s) {
    s = { defaults: new Map(), inventory: new Map() };
    setupStores.set(state, s);
  }
  return s;
}

function setupOf(state: State, g: GatewayRec) {
  const s = setupStore(state);
  return { defaults: s.defaults.get(g.id) ?? null, inventory: s.inventory.get(g.id) ?? null };
}

const hashToken = (token: string) => createHash("sha256").update(token).digest("hex");

function issueToken(): string {
  return TOKEN_PREFIX + randomBytes(24).toString("base64url");
}

/** The address a gateway would use to reach this server, as the request reached it. */
function serverAddress(ctx: Ctx): string {
  const host = ctx.req.headers.host;
  if (host && HOST.test(host)) return `http://${host}`;
  const { localAddress, localPort } = ctx.req.socket;
  const address = localAddress?.includes(":") ? `[${localAddress}]` : localAddress;
  return `http://${address ?? "127.0.0.1"}:${localPort ?? 80}`;
}

function issued(g: GatewayRec, token: string, server: string) {
  const connect = `npx pellmora-gateway@latest connect --server ${server} --token ${token}`;
  const answer: Record<string, unknown> = {
    gateway: gatewayView(g),
    token,
    // One command: a copy joins the lines into one, so a second command would run as arguments.
    commands: [connect],
  };
  if (g.kind === "server") {
    answer.server = {
      composeEnv: [
        `PELLMORA_SERVER=${server}`,
        `PELLMORA_GATEWAY_TOKEN=${token}`,
        `CLAUDE_CODE_OAUTH_TOKEN=${SECRET_PLACEHOLDER}`,
      ],
      compose: ["docker compose --profile gateway up -d"],
      dockerRun: [
        "docker run -d --name pellmora-gateway --restart unless-stopped \\",
        `  -e PELLMORA_SERVER=${server} \\`,
        `  -e PELLMORA_GATEWAY_TOKEN=${token} \\`,
        `  -e CLAUDE_CODE_OAUTH_TOKEN='${SECRET_PLACEHOLDER}' \\`,
        "  pellmora/gateway:latest",
      ],
    };
  }
  return answer;
}

function gatewayName(body: unknown): string {
  const name = text(body, "name").trim();
  if (!name) throw new HttpError(400, "Give the computer a name.");
  if ([...name].length > NAME_MAX) throw new HttpError(400, "Use at most 60 characters.");
  return name;
}

function now(): string {
  return new Date().toISOString();
}

export function gatewayApi(controls: Controls, realtime: Realtime, below: Router): Router {
  const r = new Layered(below);
  const st = (): State => controls.state;

  const viewer = (ctx: Ctx): MemberRec => {
    const header = ctx.req.headers.authorization ?? "";
    const user = userForToken(st(), /^Bearer (.+)$/.exec(header)?.[1]?.trim() ?? null);
    if (!user) throw new HttpError(401, "Your session has ended. Sign in again.");
    const asked = ctx.req.headers["x-workspace-id"];
    const mine = workspacesOf(st(), user);
    const ws = typeof asked === "string" && asked ? mine.find((w) => w.id === asked) : mine[0];
    if (!ws) throw new HttpError(403, "You're not a member of that workspace.");
    return memberOf(st(), ws, user)!;
  };

  const gatewayFor = (ctx: Ctx, me: MemberRec): GatewayRec => {
    const g = st().gateways.find((x) => x.id === ctx.params.id && x.workspaceId === me.workspaceId);
    if (!g) throw new HttpError(404, "That computer isn't in this workspace.");
    return g;
  };

  const ownedBy = (g: GatewayRec, me: MemberRec) => {
    if (g.ownerMemberId !== me.id) {
      throw new HttpError(403, "Only the computer's owner can do that.");
    }
  };

  const updated = (g: GatewayRec) =>
    realtime.broadcast(g.workspaceId, { type: "gateway.updated", gateway: gatewayView(g) });

  r.on("POST", "/api/gateways", (ctx) => {
    const me = viewer(ctx);
    const name = gatewayName(ctx.body);
    const kind = field(ctx.body, "kind") ?? "computer";
    if (kind !== "computer" && kind !== "server") {
      throw new HttpError(400, "A computer is either a computer or a server.");
    }
    const token = issueToken();
    const g: GatewayRec = {
      id: newId(st(), "g"),
      workspaceId: me.workspaceId,
      name,
      kind,
      ownerMemberId: me.id,
      online: false,
      lastSeenAt: null,
      connectedAt: null,
      tokenCreatedAt: now(),
      alwaysOn: false,
      alwaysOnSetting: null,
      info: {},
      tokenHash: hashToken(token),
    };
    g.alwaysOn = inferredAlwaysOn(g);
    st().gateways.push(g);
    updated(g);
    return issued(g, token, serverAddress(ctx));
  });

  r.on("POST", "/api/gateways/:id/token", (ctx) => {
    const me = viewer(ctx);
    const g = gatewayFor(ctx, me);
    ownedBy(g, me);
    const token = issueToken();
    // The old token stops working at once, so its gateway drops off.
    g.tokenHash = hashToken(token);
    g.tokenCreatedAt = now();
    if (g.online) g.lastSeenAt = now();
    g.online = false;
    g.connectedAt = null;
    updated(g);
    return issued(g, token, serverAddress(ctx));
  });

  r.on("PATCH", "/api/gateways/:id", (ctx) => {
    const me = viewer(ctx);
    const g = gatewayFor(ctx, me);
    ownedBy(g, me);
    if (field(ctx.body, "name") !== undefined) g.name = gatewayName(ctx.body);
    const alwaysOn = field(ctx.body, "alwaysOn");
    if (alwaysOn !== undefined) {
      if (alwaysOn !== null && typeof alwaysOn !== "boolean") {
        throw new HttpError(400, "alwaysOn is true, false or null.");
      }
      g.alwaysOnSetting = alwaysOn;
      g.alwaysOn = alwaysOn ?? inferredAlwaysOn(g);
    }
    updated(g);
    return gatewayView(g);
  });

  // Lending a computer to the workspace is its owner's choice: workspace agents run there.
  r.on("PUT", "/api/gateways/:id/workspace", (ctx) => {
    const me = viewer(ctx);
    const g = gatewayFor(ctx, me);
    ownedBy(g, me);
    const on = field(ctx.body, "on");
    if (typeof on !== "boolean") throw new HttpError(400, "on is true or false.");
    (g as GatewayRec & { workspace?: boolean }).workspace = on;
    updated(g);
    return gatewayView(g);
  });

  /** The computer's own setup is its owner's business. */
  const ownSetup = (ctx: Ctx) => {
    const me = viewer(ctx);
    const g = gatewayFor(ctx, me);
    if (g.ownerMemberId !== me.id) {
      const owner = st().members.find((m) => m.id === g.ownerMemberId);
      throw new HttpError(403, `Only ${firstName(owner)} sees what ${g.name} has.`);
    }
    return g;
  };

  r.on("GET", "/api/gateways/:id/setup", (ctx) => setupOf(st(), ownSetup(ctx)));

  r.on("PUT", "/api/gateways/:id/agent-defaults", (ctx) => {
    const g = ownSetup(ctx);
    const body = ctx.body;
    const access = field(body, "accessLevel");
    if (typeof access !== "string" || !ACCESS_LEVELS.includes(access)) {
      throw new HttpError(400, `accessLevel must be one of ${ACCESS_LEVELS.join(", ")}.`);
    }
    const web = field(body, "web");
    if (typeof web !== "boolean") throw new HttpError(400, "web is true or false.");
    setupStore(st()).defaults.set(g.id, {
      template: checkedTemplate(field(body, "template")),
      accessLevel: access,
      commandGroups: checkedGroups(field(body, "commandGroups")),
      web,
      inherit: checkedInherit(field(body, "inherit")),
    });
    return setupOf(st(), g);
  });

  r.on("DELETE", "/api/gateways/:id", (ctx) => {
    const me = viewer(ctx);
    const g = gatewayFor(ctx, me);
    if (g.ownerMemberId !== me.id && me.role !== "owner") {
      throw new HttpError(403, "Only the computer's owner or a workspace owner can remove it.");
    }
    st().gateways = st().gateways.filter((x) => x !== g);
    for (const m of st().members) {
      if (m.agent && m.agent.gatewayId === g.id) m.agent.gatewayId = null;
    }
    realtime.broadcast(g.workspaceId, { type: "gateway.removed", gatewayId: g.id });
    return { ok: true };
  });

  return r;
}

const INFO_FIELDS = [
  "hostname",
  "version",
  "claudeCodeVersion",
  "platform",
  "install",
  "inWsl",
  "runtimes",
  "alwaysOn",
] as const;

export function gatewayControl(controls: Controls, realtime: Realtime, below: Router): Router {
  const r = new Layered(below);

  /** The gateway named by {id} or by its current {token}. */
  const target = (body: unknown): GatewayRec => {
    const id = text(body, "id");
    const token = text(body, "token");
    if (!id && !token) throw new HttpError(400, "Say which gateway: id or token.");
    const hash = token ? hashToken(token) : null;
    const g = controls.state.gateways.find((x) =>
      id ? x.id === id : x.tokenHash !== null && x.tokenHash === hash,
    );
    if (!g)
      throw new HttpError(404, id ? "No gateway with that id." : "No gateway has that token.");
    return g;
  };

  const send = (g: GatewayRec) => {
    realtime.broadcast(g.workspaceId, { type: "gateway.updated", gateway: gatewayView(g) });
    return gatewayView(g);
  };

  // {id | token, info?, hostname?, version?, claudeCodeVersion?, ...}: the gateway connects.
  r.on("POST", "/_control/gateways/online", ({ body }) => {
    const g = target(body);
    const given = field(body, "info");
    const info: Record<string, unknown> = {
      ...(given && typeof given === "object" && !Array.isArray(given) ? given : {}),
    };
    for (const name of INFO_FIELDS) {
      const value = field(body, name);
      if (value !== undefined) info[name] = value;
    }
    const at = now();
    g.info = { ...g.info, ...info };
    g.online = true;
    g.connectedAt = text(body, "connectedAt") || at;
    g.lastSeenAt = at;
    g.alwaysOn = g.alwaysOnSetting ?? inferredAlwaysOn(g);
    return send(g);
  });

  const byId = (id: string | undefined): GatewayRec => {
    const g = controls.state.gateways.find((x) => x.id === id);
    if (!g) throw new HttpError(404, "No gateway with that id.");
    return g;
  };

  r.on("PUT", "/_control/gateways/:id/info", ({ params, body }) => {
    const g = byId(params.id);
    if (!isRec(body)) throw new HttpError(400, "Send the info fields as an object.");
    g.info = { ...g.info, ...body };
    return send(g);
  });

  r.on("PUT", "/_control/gateways/:id/inventory", ({ params, body }) => {
    const g = byId(params.id);
    const inventory = field(body, "inventory");
    if (inventory !== null && !isRec(inventory)) {
      throw new HttpError(400, "inventory is an object, or null.");
    }
    const store = setupStore(controls.state).inventory;
    if (inventory) store.set(g.id, inventory);
    else store.delete(g.id);
    return setupOf(controls.state, g);
  });

  // {id | token}: the gateway goes away.
  r.on("POST", "/_control/gateways/offline", ({ body }) => {
    const g = target(body);
    g.online = false;
    g.lastSeenAt = text(body, "lastSeenAt") || now();
    return send(g);
  });

  return r;
}
