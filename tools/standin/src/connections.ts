// Workspace connections: MCP servers and web APIs that workspace owners set up once and grant to
// agents, the asks for them, and their use. Secret values stay here: answers carry names only.
//
// REST (feature "connections"; owners manage, everyone reads):
// - GET /api/connections: {canManage, connections, templates, requests (owners only), rooms}.
//   Others see only the grants of agents they manage.
// - POST /api/connections and PUT /api/connections/:id with a definition {name, kind,
//   description, template, transport, command, args, url, env, headers, enabled}: a pair's
//   value null keeps the saved one (400 when there is none), "" wipes it, pairs left out go.
// - PUT …/:id/grants/:agentId {rooms} (owners): a command connection for someone else's agent
//   waits for that agent's owner (`awaiting_owner`) until POST …/:id/grants/:agentId/accept (the
//   agent's owner). DELETE …/:id/grants/:agentId: owners, or the agent's owner.
// - GET …/:id/usage (owners): newest first. DELETE …/:id.
// - GET /api/agents/:agentId/connections; POST /api/agents/:agentId/connection-requests
//   {connectionId, why} → {connectionName}; POST /api/connection-requests/:id/decide {action:
//   grant | decline, rooms} (owners).
// Seeded in Atlas on first use: github-app, linear (grants in rooms), sentry (a command, waiting
// for Tomás to allow it for Quill), staging-db (off), billing (a web API with uses),
// docs-search (an SSE server granted to the Codex agent Quill), and two asks. Birch Studio
// starts with none.
// Controls: GET /_control/connections/secrets?workspaceId= → [{id, name, env: {KEY: value},
// headers: {…}}], the values kept here; POST /_control/connections/clear {workspaceId?}.
// The request recorder keeps definitions with each value as "(secret)", null and "" as sent.
import type { Controls } from "./control.ts";
import { HttpError, Layered, field, text, type Ctx, type Router } from "./http.ts";
import { agentInfo, isRec, managesAgent, ownerOf, requireSeesAgent, workspaceOf } from "./named.ts";
import { perState } from "./relays.ts";
import { inWorkspace, type InWorkspace } from "./rest.ts";
import { newId, type MemberRec, type State, type WorkspaceRec } from "./state.ts";

type Rec = Record<string, unknown>;

const MINUTE = 60_000;
const DAY = 24 * 60 * MINUTE;
const NAME = /^[a-z0-9][a-z0-9_-]{0,39}$/;
const DESCRIPTION_MAX = 300;
const WHY_MAX = 600;
const TRANSPORTS = ["stdio", "http", "sse"];
const GITHUB_MCP = "https://api.githubcopilot.com/mcp/";

interface Pair {
  key: string;
  value: string;
}

interface GrantRec {
  agentId: string;
  rooms: string[];
  status: "active" | "awaiting_owner";
}

interface UsageRec {
  at: string;
  agentId: string;
  kind: "run" | "tool" | "api";
  detail: string;
  place: string | null;
}

interface ConnectionRec {
  id: string;
  workspaceId: string;
  name: string;
  kind: "mcp" | "api";
  description: string;
  template: string | null;
  transport: string;
  command: string;
  args: string[];
  url: string;
  env: Pair[];
  headers: Pair[];
  enabled: boolean;
  grants: GrantRec[];
  usage: UsageRec[];
}

interface AskRec {
  id: string;
  workspaceId: string;
  agentId: string;
  connectionId: string;
  requestedBy: string;
  why: string;
  place: string | null;
  createdAt: string;
}

interface Field {
  key: string;
  label: string;
  hint?: string;
  placeholder?: string;
  optional?: boolean;
  format?: string;
}

interface Template {
  id: string;
  label: string;
  description: string;
  transport: string;
  command: string;
  args: string[];
  url: string;
  env: Field[];
  headers: Field[];
  argsHint?: string;
  installs?: string;
  setup?: string;
  docsUrl: string;
}

export const TEMPLATES: readonly Template[] = [
  {
    id: "github",
    label: "GitHub",
    description: "Issues, pull requests and code, acting as whoever's token it is.",
    transport: "http",
    command: "",
    args: [],
    url: GITHUB_MCP,
    env: [],
    headers: [
      {
        key: "Authorization",
        label: "Personal access token",
        hint: "A fine-grained token, with only the repositories agents need.",
        placeholder: "github_pat_…",
        format: "Bearer {value}",
      },
    ],
    setup: "Make the token under GitHub › Settings › Developer settings › Fine-grained tokens.",
    docsUrl: "https://docs.github.com/en/copilot/how-tos/provide-context/use-mcp",
  },
  {
    id: "github-app",
    label: "GitHub (the workspace's app)",
    description: "GitHub, as the workspace's app.",
    transport: "http",
    command: "",
    args: [],
    url: GITHUB_MCP,
    env: [],
    headers: [],
    docsUrl: "https://docs.github.com/en/apps",
  },
  {
    id: "linear",
    label: "Linear",
    description: "Issues, projects and cycles in Linear.",
    transport: "http",
    command: "",
    args: [],
    url: "https://mcp.linear.app/mcp",
    env: [],
    headers: [
      {
        key: "Authorization",
        label: "API key",
        hint: "Linear › Settings › Security & access › Personal API keys.",
        placeholder: "lin_api_…",
        format: "Bearer {value}",
      },
    ],
    docsUrl: "https://linear.app/docs/mcp",
  },
  {
    id: "sentry",
    label: "Sentry",
    description: "Errors, issues and releases from Sentry.",
    transport: "stdio",
    command: "npx",
    args: ["-y", "@sentry/mcp-server@0.12.0"],
    env: [
      {
        key: "SENTRY_ACCESS_TOKEN",
        label: "Auth token",
        hint: "With read scopes only.",
        placeholder: "sntryu_…",
      },
      {
        key: "SENTRY_HOST",
        label: "Self-hosted address",
        hint: "Only for a Sentry of your own.",
        placeholder: "sentry.example.com",
        optional: true,
        format: "https://{value}",
      },
    ],
    headers: [],
    url: "",
    argsHint: "Extra flags, one per line, like --organization=acme",
    installs: "Needs Node.js 20 or newer on the agent's computer.",
    setup: "Make the token in Sentry › Settings › Auth tokens.",
    docsUrl: "https://docs.sentry.io/product/sentry-mcp/",
  },
  {
    id: "postgres",
    label: "Postgres",
    description: "Read-only queries against a Postgres database.",
    transport: "stdio",
    command: "npx",
    args: ["-y", "@modelcontextprotocol/server-postgres@0.6.2"],
    env: [
      {
        key: "PGPASSWORD",
        label: "Password",
        hint: "Use a read-only role.",
        placeholder: "••••••••",
        optional: true,
      },
    ],
    headers: [],
    url: "",
    argsHint: "The database's address goes last, like postgresql://db.internal/app",
    installs: "Needs Node.js on the agent's computer, and a network path to the database.",
    docsUrl: "https://github.com/modelcontextprotocol/servers-archived/tree/main/src/postgres",
  },
];

interface Store {
  connections: ConnectionRec[];
  asks: AskRec[];
  seeded: Set<string>;
}

const storeOf = perState<Store>(() => ({ connections: [], asks: [], seeded: new Set() }));

/** A workspace's connections, seeded the first time Atlas's are read. */
function inWs(state: State, ws: WorkspaceRec): Store {
  const s = storeOf(state);
  if (!s.seeded.has(ws.id)) {
    s.seeded.add(ws.id);
    if (ws.id === "w-atlas") seedAtlas(state, ws, s);
  }
  return s;
}

const now = () => new Date().toISOString();
const ago = (ms: number) => new Date(Date.now() - ms).toISOString();

function roomLabel(state: State, id: string): string {
  const room = state.conversations.find((c) => c.id === id);
  return room?.name ? `#${room.name}` : "a room";
}

function usesIn30Days(c: ConnectionRec): number {
  const since = Date.now() - 30 * DAY;
  return c.usage.filter((u) => Date.parse(u.at) >= since).length;
}

function connectionView(state: State, c: ConnectionRec, viewer: MemberRec) {
  const manager = viewer.role === "owner";
  const agentOf = (id: string) => state.members.find((m) => m.id === id);
  return {
    id: c.id,
    name: c.name,
    kind: c.kind,
    description: c.description,
    template: c.template,
    transport: c.transport,
    command: c.command,
    args: c.args,
    url: c.url,
    env: c.env.map(({ key }) => ({ key })),
    headers: c.headers.map(({ key }) => ({ key })),
    enabled: c.enabled,
    grants: c.grants
      .filter((g) => manager || managesAgent(agentOf(g.agentId), viewer))
      .map((g) => ({
        agentId: g.agentId,
        rooms: g.rooms.map((id) => ({ id, label: roomLabel(state, id) })),
        status: g.status === "awaiting_owner" ? "awaiting_owner" : "active",
      })),
    uses30d: usesIn30Days(c),
  };
}

function askView(state: State, ask: AskRec) {
  const c = storeOf(state).connections.find((x) => x.id === ask.connectionId);
  return {
    id: ask.id,
    agentId: ask.agentId,
    requestedBy: ask.requestedBy,
    connectionName: c?.name ?? "a removed connection",
    why: ask.why,
    place: ask.place,
    createdAt: ask.createdAt,
  };
}

/** A grant of a command to someone else's agent waits for that agent's owner. */
function grantStatus(c: ConnectionRec, agent: MemberRec, by: MemberRec): GrantRec["status"] {
  return c.transport === "stdio" && ownerOf(agent) !== by.id ? "awaiting_owner" : "active";
}

/** Pairs as sent, over what is saved: null keeps a saved value, "" wipes it, left out goes. */
function mergePairs(sent: unknown, saved: Pair[], what: string): Pair[] {
  if (sent === undefined || sent === null) return [];
  if (!Array.isArray(sent)) throw new HttpError(400, `Send the ${what} as a list.`);
  const out: Pair[] = [];
  for (const pair of sent) {
    const key = text(pair, "key").trim();
    if (!key) throw new HttpError(400, `Each of the ${what} needs a name.`);
    if (out.some((p) => p.key === key)) throw new HttpError(400, `${key} is there twice.`);
    const value = field(pair, "value");
    if (value === null || value === undefined) {
      const kept = saved.find((p) => p.key === key);
      if (!kept) throw new HttpError(400, `${key} has no saved value: type one.`);
      out.push(kept);
    } else if (typeof value !== "string") {
      throw new HttpError(400, `${key}'s value must be text.`);
    } else if (value !== "") {
      out.push({ key, value });
    }
  }
  return out;
}

function isWebAddress(value: string): boolean {
  try {
    const u = new URL(value);
    return u.protocol === "https:" || u.protocol === "http:";
  } catch {
    return false;
  }
}

/** A definition from a request, over the connection it changes (if any). */
function definition(
  state: State,
  ws: WorkspaceRec,
  body: unknown,
  old: ConnectionRec | null,
): Omit<ConnectionRec, "id" | "workspaceId" | "grants" | "usage"> {
  const name = text(body, "name").trim().toLowerCase();
  if (!NAME.test(name)) {
    throw new HttpError(400, "A name is lower-case letters, digits, - and _, up to 40.");
  }
  const taken = storeOf(state).connections.some(
    (c) => c.workspaceId === ws.id && c.name === name && c !== old,
  );
  if (taken) throw new HttpError(409, `There is already a connection named ${name}.`);
  const kind = text(body, "kind");
  if (kind !== "mcp" && kind !== "api") throw new HttpError(400, 'kind is "mcp" or "api".');
  const description = text(body, "description").trim();
  if (description.length > DESCRIPTION_MAX) {
    throw new HttpError(400, "What it's for is at most 300 characters.");
  }
  const templateId = field(body, "template");
  const template =
    typeof templateId === "string" && templateId
      ? TEMPLATES.find((t) => t.id === templateId)
      : null;
  if (templateId && !template) throw new HttpError(400, `There is no template "${templateId}".`);
  const transport = kind === "api" ? "http" : (template?.transport ?? text(body, "transport"));
  if (!TRANSPORTS.includes(transport)) {
    throw new HttpError(400, 'How it runs is "stdio", "http" or "sse".');
  }
  const args = field(body, "args");
  const argList = Array.isArray(args) ? args.map(String).filter((a) => a.trim()) : [];
  const command = transport === "stdio" ? (template?.command ?? text(body, "command").trim()) : "";
  const url = transport === "stdio" ? "" : (template?.url ?? text(body, "url").trim());
  if (transport === "stdio" && !command) throw new HttpError(400, "Give the command it runs.");
  if (transport !== "stdio" && !isWebAddress(url)) {
    throw new HttpError(400, "The URL starts with https://.");
  }
  const env = mergePairs(field(body, "env"), old?.env ?? [], "variables");
  const headers = mergePairs(field(body, "headers"), old?.headers ?? [], "headers");
  for (const f of template ? [...template.env, ...template.headers] : []) {
    if (!f.optional && ![...env, ...headers].some((p) => p.key === f.key)) {
      throw new HttpError(400, `Fill in ${f.label}.`);
    }
  }
  const enabled = field(body, "enabled");
  return {
    name,
    kind,
    description,
    template: template?.id ?? null,
    transport,
    command,
    args: transport === "stdio" ? argList : [],
    url,
    env: transport === "stdio" ? env : [],
    headers: transport === "stdio" ? [] : headers,
    enabled: typeof enabled === "boolean" ? enabled : (old?.enabled ?? true),
  };
}

/** The recorder's copy of a definition: each value as "(secret)", null and "" as sent. */
export function redactedConnectionBody(path: string, body: unknown): unknown {
  if (!/^\/api\/connections(\/[^/]+)?$/.test(path) || !isRec(body)) return body;
  const out: Rec = { ...body };
  for (const kind of ["env", "headers"]) {
    const list = out[kind];
    if (!Array.isArray(list)) continue;
    out[kind] = list.map((pair) =>
      isRec(pair) && typeof pair.value === "string" && pair.value !== ""
        ? { ...pair, value: "(secret)" }
        : pair,
    );
  }
  return out;
}

function agentNamedIn(state: State, ws: WorkspaceRec, name: string): MemberRec | undefined {
  return state.members.find(
    (m) => m.workspaceId === ws.id && m.kind === "agent" && m.displayName === name && !m.removedAt,
  );
}

function seedAtlas(state: State, ws: WorkspaceRec, s: Store): void {
  const owner = state.members.find((m) => m.workspaceId === ws.id && m.role === "owner");
  const scout = agentNamedIn(state, ws, "Scout");
  const quill = agentNamedIn(state, ws, "Quill");
  const room = (name: string) =>
    state.conversations.find((c) => c.workspaceId === ws.id && c.name === name)?.id;
  const rooms = (...names: string[]) => names.flatMap((n) => room(n) ?? []);
  const grant = (agent: MemberRec | undefined, where: string[], waits = false): GrantRec[] =>
    agent ? [{ agentId: agent.id, rooms: where, status: waits ? "awaiting_owner" : "active" }] : [];
  const uses = (
    agent: MemberRec | undefined,
    list: [UsageRec["kind"], string, string | null, number][],
  ) =>
    agent
      ? list.map(([kind, detail, place, minutesAgo]) => ({
          agentId: agent.id,
          kind,
          detail,
          place,
          at: ago(minutesAgo * MINUTE),
        }))
      : [];
  const add = (c: Omit<ConnectionRec, "id" | "workspaceId">) => {
    const rec = { ...c, id: newId(state, "conn"), workspaceId: ws.id };
    s.connections.push(rec);
    return rec;
  };
  const base = {
    kind: "mcp" as const,
    command: "",
    args: [] as string[],
    url: "",
    env: [] as Pair[],
    headers: [] as Pair[],
    enabled: true,
  };
  add({
    ...base,
    name: "github-app",
    description:
      "GitHub, as the workspace's app: issues, pull requests, code and Actions on the repositories it's installed on.",
    template: "github-app",
    transport: "http",
    url: GITHUB_MCP,
    grants: grant(scout, []),
    usage: uses(scout, [["run", "a run in #general", "#general", 30]]),
  });
  add({
    ...base,
    name: "linear",
    description: "Our issue tracker",
    template: "linear",
    transport: "http",
    url: "https://mcp.linear.app/mcp",
    headers: [{ key: "Authorization", value: "Bearer lin_api_seeded0000" }],
    grants: [...grant(scout, rooms("general", "design")), ...grant(quill, [])],
    usage: [
      ...uses(scout, [
        ["run", "a run in #general", "#general", 20],
        ["tool", "mcp__linear__list_issues", "#general", 19],
        ["tool", "mcp__linear__get_issue", "#design", 200],
      ]),
      ...uses(quill, [["tool", "mcp__linear__create_issue", null, 2 * 24 * 60]]),
    ],
  });
  const sentry = TEMPLATES.find((t) => t.id === "sentry")!;
  add({
    ...base,
    name: "sentry",
    description: "Errors from the web app",
    template: "sentry",
    transport: "stdio",
    command: sentry.command,
    args: [...sentry.args, "--organization=fernhill"],
    env: [
      { key: "SENTRY_ACCESS_TOKEN", value: "sntryu_seeded0000" },
      { key: "SENTRY_HOST", value: "https://sentry.fernhill.example" },
    ],
    grants: [...grant(scout, []), ...grant(quill, [], true)],
    usage: [],
  });
  const postgres = TEMPLATES.find((t) => t.id === "postgres")!;
  add({
    ...base,
    name: "staging-db",
    description: "The staging database, read-only",
    template: "postgres",
    transport: "stdio",
    command: postgres.command,
    args: [...postgres.args, "postgresql://staging.internal/app"],
    env: [{ key: "PGPASSWORD", value: "seeded-password" }],
    enabled: false,
    grants: grant(scout, rooms("general")),
    usage: [],
  });
  const billing = add({
    ...base,
    kind: "api",
    name: "billing",
    description: "Invoices and payments",
    template: null,
    transport: "http",
    url: "https://billing.example.com/api/",
    headers: [
      { key: "Authorization", value: "Bearer seeded-billing-key" },
      { key: "X-Account", value: "acct_seeded_4471" },
    ],
    grants: grant(scout, []),
    usage: uses(scout, [
      ["api", "GET /invoices?status=open", "#general", 45],
      ["api", "GET /invoices/1042", "#general", 44],
      ["api", "GET /customers/birch", null, 40 * 24 * 60],
    ]),
  });
  add({
    ...base,
    name: "docs-search",
    description: "",
    template: null,
    transport: "sse",
    url: "https://docs.example.com/mcp/sse",
    grants: grant(quill, []),
    usage: [],
  });
  if (quill) {
    s.asks.push(
      {
        id: newId(state, "ask"),
        workspaceId: ws.id,
        agentId: quill.id,
        connectionId: billing.id,
        requestedBy: quill.id,
        why: "To check invoices when people ask about payments",
        place: "#design",
        createdAt: ago(25 * MINUTE),
      },
      {
        id: newId(state, "ask"),
        workspaceId: ws.id,
        agentId: quill.id,
        connectionId: s.connections.find((c) => c.name === "staging-db")!.id,
        requestedBy: ownerOf(quill) ?? owner?.id ?? quill.id,
        why: "To answer questions about the staging data",
        place: null,
        createdAt: ago(3 * 60 * MINUTE),
      },
    );
  }
}

export class ConnectionsStandin {
  constructor(private readonly controls: Controls) {}

  private get state(): State {
    return this.controls.state;
  }

  private at(ctx: Ctx): InWorkspace & { s: Store } {
    const at = inWorkspace(this.state, ctx);
    if (!at.ws.features.includes("connections")) {
      throw new HttpError(403, "Workspace connections aren't turned on here.");
    }
    return { ...at, s: inWs(this.state, at.ws) };
  }

  private manager(ctx: Ctx) {
    const at = this.at(ctx);
    if (at.me.role !== "owner") {
      throw new HttpError(403, "Only workspace owners can change connections.");
    }
    return at;
  }

  private connection(at: InWorkspace & { s: Store }, id: string | undefined): ConnectionRec {
    const c = at.s.connections.find((x) => x.id === id && x.workspaceId === at.ws.id);
    if (!c) throw new HttpError(404, "That connection isn't here.");
    return c;
  }

  private agent(at: InWorkspace, id: string | undefined): MemberRec {
    const agent = this.state.members.find(
      (m) => m.id === id && m.workspaceId === at.ws.id && m.kind === "agent" && !m.removedAt,
    );
    if (!agent) throw new HttpError(404, "That agent isn't here.");
    return agent;
  }

  private roomIds(at: InWorkspace, value: unknown): string[] {
    if (value === undefined || value === null) return [];
    if (!Array.isArray(value)) throw new HttpError(400, "Send the rooms as a list.");
    const ids = [...new Set(value.map(String))];
    for (const id of ids) {
      const ok = this.state.conversations.some(
        (c) => c.id === id && c.workspaceId === at.ws.id && c.kind === "room",
      );
      if (!ok) throw new HttpError(404, "One of those rooms isn't here.");
    }
    return ids;
  }

  /** Grants a connection to an agent (replacing the rooms of an earlier grant). */
  private grant(at: InWorkspace, c: ConnectionRec, agent: MemberRec, rooms: string[]): GrantRec {
    const info = agentInfo(agent);
    if (agent.hidden || (typeof info.job === "string" && info.job)) {
      throw new HttpError(400, "Agents with a job never get connections.");
    }
    const old = c.grants.find((g) => g.agentId === agent.id);
    if (old) {
      old.rooms = rooms;
      return old;
    }
    const made: GrantRec = { agentId: agent.id, rooms, status: grantStatus(c, agent, at.me) };
    c.grants.push(made);
    // A grant answers any open ask for it.
    const s = storeOf(this.state);
    s.asks = s.asks.filter((a) => !(a.connectionId === c.id && a.agentId === agent.id));
    return made;
  }

  api(below: Router): Router {
    const r = new Layered(below);
    const st = () => this.state;

    r.on("GET", "/api/connections", (ctx) => {
      const at = this.at(ctx);
      const state = st();
      const canManage = at.me.role === "owner";
      return {
        canManage,
        connections: at.s.connections
          .filter((c) => c.workspaceId === at.ws.id)
          .map((c) => connectionView(state, c, at.me)),
        templates: TEMPLATES,
        requests: canManage
          ? at.s.asks.filter((a) => a.workspaceId === at.ws.id).map((a) => askView(state, a))
          : [],
        rooms: state.conversations
          .filter(
            (c) =>
              c.workspaceId === at.ws.id &&
              c.kind === "room" &&
              !c.archivedAt &&
              (!c.private || c.memberIds.includes(at.me.id)),
          )
          .map((c) => ({ id: c.id, name: c.name, private: c.private, label: `#${c.name}` })),
      };
    });

    r.on("POST", "/api/connections", (ctx) => {
      const at = this.manager(ctx);
      const c: ConnectionRec = {
        ...definition(st(), at.ws, ctx.body, null),
        id: newId(st(), "conn"),
        workspaceId: at.ws.id,
        grants: [],
        usage: [],
      };
      at.s.connections.push(c);
      return connectionView(st(), c, at.me);
    });

    r.on("PUT", "/api/connections/:id", (ctx) => {
      const at = this.manager(ctx);
      const c = this.connection(at, ctx.params.id);
      Object.assign(c, definition(st(), at.ws, ctx.body, c));
      return connectionView(st(), c, at.me);
    });

    r.on("DELETE", "/api/connections/:id", (ctx) => {
      const at = this.manager(ctx);
      const c = this.connection(at, ctx.params.id);
      at.s.connections = at.s.connections.filter((x) => x !== c);
      at.s.asks = at.s.asks.filter((a) => a.connectionId !== c.id);
      return {};
    });

    const grants = "/api/connections/:id/grants/:agentId";
    r.on("PUT", grants, (ctx) => {
      const at = this.manager(ctx);
      const c = this.connection(at, ctx.params.id);
      const agent = this.agent(at, ctx.params.agentId);
      this.grant(at, c, agent, this.roomIds(at, field(ctx.body, "rooms")));
      return connectionView(st(), c, at.me);
    });

    r.on("DELETE", grants, (ctx) => {
      const at = this.at(ctx);
      const c = this.connection(at, ctx.params.id);
      const agent = this.agent(at, ctx.params.agentId);
      if (at.me.role !== "owner" && ownerOf(agent) !== at.me.id) {
        throw new HttpError(403, "Only workspace owners and the agent's owner can take it away.");
      }
      const before = c.grants.length;
      c.grants = c.grants.filter((g) => g.agentId !== agent.id);
      if (c.grants.length === before)
        throw new HttpError(404, `${agent.displayName} doesn't have it.`);
      return {};
    });

    r.on("POST", `${grants}/accept`, (ctx) => {
      const at = this.at(ctx);
      const c = this.connection(at, ctx.params.id);
      const agent = this.agent(at, ctx.params.agentId);
      if (ownerOf(agent) !== at.me.id) {
        throw new HttpError(
          403,
          `Only ${agent.displayName}'s owner can allow it on their computer.`,
        );
      }
      const g = c.grants.find((x) => x.agentId === agent.id);
      if (!g) throw new HttpError(404, `${agent.displayName} hasn't been granted it.`);
      g.status = "active";
      return {};
    });

    r.on("GET", "/api/connections/:id/usage", (ctx) => {
      const at = this.manager(ctx);
      const c = this.connection(at, ctx.params.id);
      return [...c.usage].sort((a, b) => b.at.localeCompare(a.at));
    });

    r.on("GET", "/api/agents/:agentId/connections", (ctx) => {
      const at = this.at(ctx);
      const state = st();
      const agent = this.agent(at, ctx.params.agentId);
      requireSeesAgent(agent, at.me);
      const mine = at.s.connections.filter((c) => c.workspaceId === at.ws.id);
      const asks = at.s.asks.filter((a) => a.workspaceId === at.ws.id && a.agentId === agent.id);
      const info = agentInfo(agent);
      const hasJob = typeof info.job === "string" && info.job !== "";
      return {
        granted: mine.flatMap((c) => {
          const g = c.grants.find((x) => x.agentId === agent.id);
          if (!g) return [];
          const { grants: _g, uses30d: _u, ...view } = connectionView(state, c, at.me);
          return [
            {
              ...view,
              grant: {
                status: g.status,
                rooms: g.rooms.map((id) => ({ id, label: roomLabel(state, id) })),
              },
            },
          ];
        }),
        requests: asks.map((a) => askView(state, a)),
        requestable: mine
          .filter(
            (c) =>
              !c.grants.some((g) => g.agentId === agent.id) &&
              !asks.some((a) => a.connectionId === c.id),
          )
          .map((c) => ({ id: c.id, name: c.name, description: c.description })),
        canRequest: managesAgent(agent, at.me) && !hasJob && !agent.hidden,
        isOwner: ownerOf(agent) === at.me.id,
      };
    });

    r.on("POST", "/api/agents/:agentId/connection-requests", (ctx) => {
      const at = this.at(ctx);
      const agent = this.agent(at, ctx.params.agentId);
      if (!managesAgent(agent, at.me)) {
        throw new HttpError(403, `Only those who manage ${agent.displayName} can ask for it.`);
      }
      const c = this.connection(at, text(ctx.body, "connectionId"));
      const why = text(ctx.body, "why").trim();
      if (why.length > WHY_MAX)
        throw new HttpError(400, "What it's for is at most 600 characters.");
      if (c.grants.some((g) => g.agentId === agent.id)) {
        throw new HttpError(409, `${agent.displayName} has ${c.name} already.`);
      }
      if (at.s.asks.some((a) => a.agentId === agent.id && a.connectionId === c.id)) {
        throw new HttpError(409, `${c.name} is asked for already.`);
      }
      at.s.asks.push({
        id: newId(st(), "ask"),
        workspaceId: at.ws.id,
        agentId: agent.id,
        connectionId: c.id,
        requestedBy: at.me.id,
        why,
        place: null,
        createdAt: now(),
      });
      return { connectionName: c.name };
    });

    r.on("POST", "/api/connection-requests/:id/decide", (ctx) => {
      const at = this.manager(ctx);
      const ask = at.s.asks.find((a) => a.id === ctx.params.id && a.workspaceId === at.ws.id);
      if (!ask) throw new HttpError(404, "That ask has been answered already.");
      const action = text(ctx.body, "action");
      if (action !== "grant" && action !== "decline") {
        throw new HttpError(400, 'action is "grant" or "decline".');
      }
      if (action === "grant") {
        const c = this.connection(at, ask.connectionId);
        this.grant(at, c, this.agent(at, ask.agentId), this.roomIds(at, field(ctx.body, "rooms")));
      }
      at.s.asks = at.s.asks.filter((a) => a !== ask);
      return {};
    });

    return r;
  }

  control(below: Router): Router {
    const r = new Layered(below);
    const workspace = (id: string) => workspaceOf(this.state, { workspaceId: id });
    r.on("GET", "/_control/connections/secrets", ({ query }) => {
      const ws = workspace(query.get("workspaceId") ?? "");
      return inWs(this.state, ws)
        .connections.filter((c) => c.workspaceId === ws.id)
        .map((c) => ({
          id: c.id,
          name: c.name,
          env: Object.fromEntries(c.env.map((p) => [p.key, p.value])),
          headers: Object.fromEntries(c.headers.map((p) => [p.key, p.value])),
        }));
    });
    r.on("POST", "/_control/connections/clear", ({ body }) => {
      const ws = workspace(text(body, "workspaceId"));
      const s = inWs(this.state, ws);
      s.connections = s.connections.filter((c) => c.workspaceId !== ws.id);
      s.asks = s.asks.filter((a) => a.workspaceId !== ws.id);
      return { ok: true };
    });
    return r;
  }
}
