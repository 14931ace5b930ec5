// Agents' Pellmora tools, workspace skills and their own MCP servers.
//
// REST:
// - GET /api/agent-tools: the catalogue {groups: [{id, label, description}], tools: [{id,
//   label, description, group, defaultOn, defaultNote, requires, ownerOnly}], cliPresets: [{id,
//   label, description, rules}]}. "save_file" needs file storage; "view_page" (web group) needs
//   the agent's web access; "check_sessions" is owner-only, off by default, and needs session
//   access.
// - GET /api/agents/:id/tools (those who may use or manage it): {tools (per tool id, only what
//   differs from the catalogue: {enabled?, note?, localNetwork?}), skills, customServers (its
//   MCP servers for its owner; null for everyone else)}.
// - PUT /api/agents/:id/tools {tools, skills}: managers; answers as GET. 400 for an unknown
//   tool or skill, a note over 1,000 characters, localNetwork on another tool than view_page, or
//   a premade agent; 403 for anyone but its owner changing an owner-only tool or view_page's
//   localNetwork.
// - POST /api/agents/:id/mcp-servers {name, transport, command, args, url, env | headers:
//   [{key, value}], enabled}: its owner only (403 otherwise); answers the server. PUT
//   …/mcp-servers/:serverId (the same body; fields left out keep theirs); DELETE
//   …/mcp-servers/:serverId. A server answers {id, name, transport, command, args, url, env,
//   headers, enabled} with env and headers as [{key, set: true}]: values are kept here and never
//   answered. A pair whose value is null keeps the saved value of its key (400 when there is
//   none); pairs left out are dropped. 409 for a name the agent already has.
// - /api/skills: the workspace's skills (skills.ts).
// Controls:
// - GET /_control/agents/:agentId/secrets: {servers: [{id, name, env: {KEY: value}, headers:
//   {…}}]}, the values the server keeps, so a test can check the client never held them.
// The request recorder keeps these bodies with every value replaced (redactedBody).
import { agentOf, ownerMember, perAgentStore, requireManager, requireOwner } from "./agentAdmin.ts";
import type { Controls } from "./control.ts";
import { HttpError, Layered, field, type Ctx, type Router } from "./http.ts";
import {
  agentInfo,
  agentNamed,
  firstName,
  isRec,
  ownerOf,
  requireSeesAgent,
  workspaceOf,
} from "./named.ts";
import { inWorkspace } from "./rest.ts";
import { hasSkill, skillsApi } from "./skills.ts";
import { newId, type MemberRec, type State } from "./state.ts";

type Rec = Record<string, unknown>;

export const TOOL_GROUPS = [
  {
    id: "conversations",
    label: "Conversations",
    description: "Reading and writing where it's asked.",
  },
  { id: "files", label: "Files", description: "The workspace's files." },
  { id: "web", label: "Web", description: "Pages it opens and reads." },
  { id: "work", label: "Work", description: "To-dos and plans it's handed." },
  {
    id: "sessions",
    label: "Your sessions",
    description: "Its owner's own coding sessions on its computer.",
  },
];

export const TOOLS = [
  {
    id: "read_conversation",
    label: "Read conversations",
    description: "Reads the thread or room it was asked in, and earlier messages there.",
    group: "conversations",
    defaultOn: true,
    defaultNote: "",
    requires: [],
    ownerOnly: false,
  },
  {
    id: "post_message",
    label: "Post messages",
    description: "Posts in the conversation it works in.",
    group: "conversations",
    defaultOn: true,
    defaultNote: "Post once, when you have the answer.",
    requires: [],
    ownerOnly: false,
  },
  {
    id: "search_messages",
    label: "Search messages",
    description: "Searches the conversations the person who asked can read.",
    group: "conversations",
    defaultOn: true,
    defaultNote: "",
    requires: ["requester"],
    ownerOnly: false,
  },
  {
    id: "save_file",
    label: "Save files",
    description: "Saves a file to the workspace and links it in its answer.",
    group: "files",
    defaultOn: true,
    defaultNote: "",
    requires: ["storage"],
    ownerOnly: false,
  },
  {
    id: "view_page",
    label: "View pages",
    description: "Opens a web page in a headless browser and reads it.",
    group: "web",
    defaultOn: true,
    defaultNote: "",
    requires: ["web"],
    ownerOnly: false,
  },
  {
    id: "update_todo",
    label: "Update to-dos",
    description: "Marks the to-do it was handed as done or blocked.",
    group: "work",
    defaultOn: true,
    defaultNote: "",
    requires: ["todo_run"],
    ownerOnly: false,
  },
  {
    id: "plan_steps",
    label: "Report plan steps",
    description: "Reports progress on the steps of an approved plan.",
    group: "work",
    defaultOn: true,
    defaultNote: "",
    requires: ["plan_steps"],
    ownerOnly: false,
  },
  {
    id: "check_sessions",
    label: "Check on sessions",
    description: "Lists its owner's Claude Code and Codex sessions, reads them and messages them.",
    group: "sessions",
    defaultOn: false,
    defaultNote: "",
    requires: ["session_access", "owner_request"],
    ownerOnly: true,
  },
];

export const CLI_PRESETS = [
  {
    id: "ffmpeg",
    label: "ffmpeg",
    description: "Convert and trim audio and video.",
    rules: ["Bash(ffmpeg:*)", "Bash(ffprobe:*)"],
  },
  {
    id: "whisper",
    label: "Whisper",
    description: "Transcribe recordings.",
    rules: ["Bash(whisper:*)"],
  },
  { id: "jq", label: "jq", description: "Read and reshape JSON.", rules: ["Bash(jq:*)"] },
  {
    id: "pandoc",
    label: "pandoc",
    description: "Convert documents between formats.",
    rules: ["Bash(pandoc:*)"],
  },
];

const NOTE_MAX = 1000;
const SERVER_NAME = /^[a-z0-9_-]{1,40}$/;
const ENV_KEY = /^[A-Za-z_][A-Za-z0-9_]*$/;
const HEADER_KEY = /^[A-Za-z0-9-]+$/;
const TRANSPORTS = ["stdio", "http", "sse"];

export interface Override {
  enabled?: boolean;
  note?: string;
  localNetwork?: boolean;
}

export interface ServerRec {
  id: string;
  name: string;
  transport: string;
  command: string | null;
  args: string[];
  url: string | null;
  /** Variables (stdio) or headers (http, sse) with their values: never answered. */
  secrets: Map<string, string>;
  enabled: boolean;
}

export interface AgentTools {
  tools: Record<string, Override>;
  skills: string[];
  servers: ServerRec[];
}

const toolsStore = perAgentStore<AgentTools>();

export function toolsOf(state: State, agentId: string): AgentTools {
  const store = toolsStore(state);
  let t = store.get(agentId);
  if (!t) {
    t = { tools: {}, skills: [], servers: [] };
    store.set(agentId, t);
  }
  return t;
}

export function serverView(s: ServerRec): Rec {
  const pairs = [...s.secrets.keys()].map((key) => ({ key, set: true }));
  return {
    id: s.id,
    name: s.name,
    transport: s.transport,
    command: s.command,
    args: s.args,
    url: s.url,
    env: s.transport === "stdio" ? pairs : [],
    headers: s.transport === "stdio" ? [] : pairs,
    enabled: s.enabled,
  };
}

function toolsView(t: AgentTools, agent: MemberRec, viewer: MemberRec): Rec {
  return {
    tools: t.tools,
    skills: t.skills,
    customServers: ownerOf(agent) === viewer.id ? t.servers.map(serverView) : null,
  };
}

/** The tool overrides of a body, checked. */
function checkedOverrides(value: unknown): Record<string, Override> {
  if (value === undefined) return {};
  if (!isRec(value)) throw new HttpError(400, "tools is an object of overrides by tool id.");
  const out: Record<string, Override> = {};
  for (const [id, raw] of Object.entries(value)) {
    if (!TOOLS.some((t) => t.id === id)) throw new HttpError(400, `There's no tool called ${id}.`);
    if (!isRec(raw)) throw new HttpError(400, `The override of ${id} is an object.`);
    const o: Override = {};
    if (raw.enabled !== undefined) {
      if (typeof raw.enabled !== "boolean") throw new HttpError(400, "enabled is true or false.");
      o.enabled = raw.enabled;
    }
    if (raw.note !== undefined) {
      if (typeof raw.note !== "string") throw new HttpError(400, "A note is text.");
      if ([...raw.note].length > NOTE_MAX) {
        throw new HttpError(400, "Keep a note to 1,000 characters.");
      }
      o.note = raw.note;
    }
    if (raw.localNetwork !== undefined) {
      if (id !== "view_page") {
        throw new HttpError(400, "Only view_page can reach this computer's network.");
      }
      if (typeof raw.localNetwork !== "boolean") {
        throw new HttpError(400, "localNetwork is true or false.");
      }
      o.localNetwork = raw.localNetwork;
    }
    if (Object.keys(o).length) out[id] = o;
  }
  return out;
}

const isOn = (overrides: Record<string, Override>, id: string) =>
  overrides[id]?.enabled ?? TOOLS.find((t) => t.id === id)!.defaultOn;

/** A server body, checked against what is saved (`saved` when changing one). */
function checkedServer(body: unknown, saved: ServerRec | null, taken: string[]): ServerRec {
  const b = isRec(body) ? body : {};
  const given = (name: string) => b[name] !== undefined;
  const name = given("name") ? (typeof b.name === "string" ? b.name.trim() : "") : saved?.name;
  if (!name || !SERVER_NAME.test(name)) {
    throw new HttpError(
      400,
      'A server\'s name is lower-case letters, digits, "-" and "_", at most 40.',
    );
  }
  if (taken.includes(name)) throw new HttpError(409, `It already has a server called ${name}.`);
  const transport = given("transport") ? b.transport : (saved?.transport ?? "stdio");
  if (typeof transport !== "string" || !TRANSPORTS.includes(transport)) {
    throw new HttpError(400, "transport is stdio, http or sse.");
  }
  const stdio = transport === "stdio";
  let command: string | null = null;
  let args: string[] = [];
  let url: string | null = null;
  if (stdio) {
    command = given("command")
      ? typeof b.command === "string"
        ? b.command.trim()
        : ""
      : (saved?.command ?? "");
    if (!command) throw new HttpError(400, "Give the command that starts it, like npx.");
    if (given("args")) {
      if (!Array.isArray(b.args) || !b.args.every((a) => typeof a === "string")) {
        throw new HttpError(400, "args is a list of arguments.");
      }
      args = b.args.map((a) => a.trim()).filter(Boolean);
    } else args = saved?.args ?? [];
  } else {
    url = given("url") ? (typeof b.url === "string" ? b.url.trim() : "") : (saved?.url ?? "");
    let ok = false;
    try {
      ok = ["http:", "https:"].includes(new URL(url).protocol);
    } catch {
      ok = false;
    }
    if (!ok) throw new HttpError(400, "Give its URL, like https://mcp.example.com/mcp.");
  }
  const kind = stdio ? "env" : "headers";
  // Values are kept only while they stay the same kind (variables, or headers).
  const keep: Map<string, string> =
    saved && (saved.transport === "stdio") === stdio ? saved.secrets : new Map();
  let secrets: Map<string, string>;
  if (b[kind] === undefined) secrets = new Map(keep);
  else {
    const list = b[kind];
    if (!Array.isArray(list)) throw new HttpError(400, `${kind} is a list of {key, value}.`);
    secrets = new Map();
    for (const pair of list) {
      const key = isRec(pair) && typeof pair.key === "string" ? pair.key.trim() : "";
      if (!key) continue;
      if (!(stdio ? ENV_KEY : HEADER_KEY).test(key)) {
        throw new HttpError(400, `${key} isn't a ${stdio ? "variable" : "header"} name.`);
      }
      if (secrets.has(key)) throw new HttpError(400, `${key} is there twice.`);
      const value = (pair as Rec).value;
      if (value === null || value === undefined) {
        const old = keep.get(key);
        if (old === undefined) throw new HttpError(400, `Type a value for ${key}.`);
        secrets.set(key, old);
      } else if (typeof value === "string") secrets.set(key, value);
      else throw new HttpError(400, `The value of ${key} is text.`);
    }
  }
  const enabled = given("enabled") ? b.enabled : (saved?.enabled ?? true);
  if (typeof enabled !== "boolean") throw new HttpError(400, "enabled is true or false.");
  return {
    id: saved?.id ?? "",
    name,
    transport,
    command,
    args,
    url,
    secrets,
    enabled,
  };
}

const MCP_PATH = /^\/api\/agents\/[^/]+\/mcp-servers(\/[^/]+)?$/;

/** A request body as the recorder may keep it: MCP values replaced. */
export function redactedBody(path: string, body: unknown): unknown {
  if (!MCP_PATH.test(path) || !isRec(body)) return body;
  const out: Rec = { ...body };
  for (const kind of ["env", "headers"]) {
    const list = out[kind];
    if (!Array.isArray(list)) continue;
    out[kind] = list.map((pair) =>
      isRec(pair) && typeof pair.value === "string" ? { ...pair, value: "(secret)" } : pair,
    );
  }
  return out;
}

export function agentToolsApi(controls: Controls, below: Router): Router {
  // A skill removed from the workspace leaves every agent that had it.
  const r = new Layered(
    skillsApi(controls, below, (state, workspaceId, name) => {
      for (const [id, t] of toolsStore(state)) {
        const agent = state.members.find((m) => m.id === id);
        if (agent?.workspaceId === workspaceId) t.skills = t.skills.filter((s) => s !== name);
      }
    }),
  );
  const st = (): State => controls.state;
  const servers = "/api/agents/:id/mcp-servers";

  r.on("GET", "/api/agent-tools", (ctx) => {
    inWorkspace(st(), ctx);
    return { groups: TOOL_GROUPS, tools: TOOLS, cliPresets: CLI_PRESETS };
  });

  r.on("GET", "/api/agents/:id/tools", (ctx) => {
    const state = st();
    const at = inWorkspace(state, ctx);
    const agent = agentOf(state, at, ctx.params.id);
    requireSeesAgent(agent, at.me);
    return toolsView(toolsOf(state, agent.id), agent, at.me);
  });

  r.on("PUT", "/api/agents/:id/tools", (ctx) => {
    const state = st();
    const at = inWorkspace(state, ctx);
    const agent = agentOf(state, at, ctx.params.id);
    requireManager(state, agent, at.me);
    if (agentInfo(agent).job) {
      throw new HttpError(400, `${agent.displayName} is a premade agent: its tools are fixed.`);
    }
    const saved = toolsOf(state, agent.id);
    const tools =
      field(ctx.body, "tools") === undefined
        ? saved.tools
        : checkedOverrides(field(ctx.body, "tools"));
    const skillsGiven = field(ctx.body, "skills");
    let skills = saved.skills;
    if (skillsGiven !== undefined) {
      if (!Array.isArray(skillsGiven) || !skillsGiven.every((s) => typeof s === "string")) {
        throw new HttpError(400, "skills is a list of skill names.");
      }
      const unknown = skillsGiven.find((s) => !hasSkill(state, at.ws.id, s));
      if (unknown) throw new HttpError(400, `There's no skill called ${unknown} in the workspace.`);
      skills = [...new Set(skillsGiven)];
    }
    if (ownerOf(agent) !== at.me.id) {
      const ownerOnly = TOOLS.filter((t) => t.ownerOnly).some(
        (t) => isOn(tools, t.id) !== isOn(saved.tools, t.id),
      );
      const network =
        (tools.view_page?.localNetwork ?? false) !== (saved.tools.view_page?.localNetwork ?? false);
      if (ownerOnly || network) requireOwner(state, agent, at.me, "that tool");
    }
    saved.tools = tools;
    saved.skills = skills;
    return toolsView(saved, agent, at.me);
  });

  /** Its own MCP servers run on its owner's computer with their keys: theirs alone. */
  const ownAgent = (ctx: Ctx) => {
    const state = st();
    const at = inWorkspace(state, ctx);
    const agent = agentOf(state, at, ctx.params.id);
    if (ownerOf(agent) !== at.me.id) {
      const owner = firstName(ownerMember(state, agent));
      throw new HttpError(403, `Only ${owner} adds MCP servers for ${agent.displayName}.`);
    }
    if (agentInfo(agent).job) {
      throw new HttpError(400, `${agent.displayName} is a premade agent: its tools are fixed.`);
    }
    return { state, agent, tools: toolsOf(state, agent.id) };
  };
  const serverOf = (tools: AgentTools, id: string | undefined) => {
    const s = tools.servers.find((x) => x.id === id);
    if (!s) throw new HttpError(404, "That server isn't there.");
    return s;
  };

  r.on("POST", servers, (ctx) => {
    const { state, tools } = ownAgent(ctx);
    const server = checkedServer(
      ctx.body,
      null,
      tools.servers.map((s) => s.name),
    );
    server.id = newId(state, "mcp");
    tools.servers.push(server);
    return serverView(server);
  });

  r.on("PUT", `${servers}/:serverId`, (ctx) => {
    const { tools } = ownAgent(ctx);
    const saved = serverOf(tools, ctx.params.serverId);
    const next = checkedServer(
      ctx.body,
      saved,
      tools.servers.filter((s) => s !== saved).map((s) => s.name),
    );
    Object.assign(saved, { ...next, id: saved.id });
    return serverView(saved);
  });

  r.on("DELETE", `${servers}/:serverId`, (ctx) => {
    const { tools } = ownAgent(ctx);
    const saved = serverOf(tools, ctx.params.serverId);
    tools.servers = tools.servers.filter((s) => s !== saved);
    return {};
  });

  return r;
}

export function agentToolsControl(controls: Controls, below: Router): Router {
  const r = new Layered(below);

  r.on("GET", "/_control/agents/:agentId/secrets", ({ params, query }) => {
    const state = controls.state;
    const ws = workspaceOf(state, { workspaceId: query.get("workspaceId") ?? undefined });
    const agent = agentNamed(state, ws, params.agentId);
    return {
      servers: toolsOf(state, agent.id).servers.map((s) => ({
        id: s.id,
        name: s.name,
        [s.transport === "stdio" ? "env" : "headers"]: Object.fromEntries(s.secrets),
      })),
    };
  });

  return r;
}
