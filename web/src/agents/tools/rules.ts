// What the Tools section works out on its own: each tool's state, what a save sends, the
// save bar's count, the requirement lines, and the body of an MCP server form.
import type {
  McpServer,
  McpServerBody,
  McpTransport,
  PairBody,
  ToolInfo,
  ToolOverride,
} from "../clients/tools";
import { pairBodies as sharedPairBodies, savedPairs, type PairRow } from "./pairs";

/** The tool whose pages may be on the computer's own network. */
export const VIEW_PAGE = "view_page";
export const NOTE_MAX = 1000;

/** A tool as the section edits it. */
export interface ToolState {
  enabled: boolean;
  /** As typed; trimmed when sent. */
  note: string;
  localNetwork: boolean;
}

export type ToolStates = Record<string, ToolState>;
export type Overrides = Record<string, ToolOverride>;

/** On from the override, else its default; the note likewise. */
export function toolState(tool: ToolInfo, override: ToolOverride | undefined): ToolState {
  return {
    enabled: override?.enabled ?? tool.defaultOn,
    note: override?.note ?? tool.defaultNote ?? "",
    localNetwork: override?.localNetwork === true,
  };
}

export function toolStates(tools: readonly ToolInfo[], overrides: Overrides): ToolStates {
  const out: ToolStates = {};
  for (const tool of tools) out[tool.id] = toolState(tool, overrides[tool.id]);
  return out;
}

/** The override of one tool: only what differs from the catalogue. */
export function overrideOf(tool: ToolInfo, state: ToolState): ToolOverride {
  const out: ToolOverride = {};
  if (state.enabled !== tool.defaultOn) out.enabled = state.enabled;
  const note = state.note.trim();
  if (note !== (tool.defaultNote ?? "").trim()) out.note = note;
  if (tool.id === VIEW_PAGE && state.enabled && state.localNetwork) out.localNetwork = true;
  return out;
}

/** The overrides a save sends; tools with nothing left are left out. */
export function overridesOf(tools: readonly ToolInfo[], states: ToolStates): Overrides {
  const out: Overrides = {};
  for (const tool of tools) {
    const state = states[tool.id];
    if (!state) continue;
    const override = overrideOf(tool, state);
    if (Object.keys(override).length) out[tool.id] = override;
  }
  return out;
}

const sameOverride = (a: ToolOverride | undefined, b: ToolOverride | undefined) =>
  (a?.enabled ?? null) === (b?.enabled ?? null) &&
  (a?.note ?? null) === (b?.note ?? null) &&
  (a?.localNetwork ?? false) === (b?.localNetwork ?? false);

export const sameSkills = (a: readonly string[], b: readonly string[]) => {
  const left = new Set(a);
  const right = new Set(b);
  return left.size === right.size && [...left].every((name) => right.has(name));
};

/**
 * The save bar's count: the tools whose overrides differ from the saved ones, plus one when
 * the skills differ. The saved overrides are read through the catalogue too, so one that
 * restates a default counts as no change.
 */
export function changeCount(
  tools: readonly ToolInfo[],
  saved: { tools: Overrides; skills: readonly string[] },
  states: ToolStates,
  skills: readonly string[],
): number {
  const before = overridesOf(tools, toolStates(tools, saved.tools));
  const now = overridesOf(tools, states);
  const changed = tools.filter((t) => !sameOverride(before[t.id], now[t.id])).length;
  return changed + (sameSkills(saved.skills, skills) ? 0 : 1);
}

/** Who is looking, at which agent: what the requirement lines read. */
export interface RequirementContext {
  /** The workspace has file storage. */
  storage: boolean;
  /** The agent may check on its owner's coding sessions. */
  sessionAccess: boolean;
  /** The agent's web access is on. */
  web: boolean;
  /** The viewer is the agent's owner. */
  owns: boolean;
  /** The viewer may change the agent's settings. */
  manages: boolean;
  /** The owner's name, and their first name. */
  owner: string;
  ownerFirst: string;
}

export interface RequirementLine {
  id: string;
  text: string;
  met: boolean;
  /** Offers "Turn on" for session access. */
  turnOn?: boolean;
}

/** The line for one requirement; null for one this client doesn't know. */
export function requirementLine(id: string, c: RequirementContext): RequirementLine | null {
  const line = (text: string, met = true): RequirementLine => ({ id, text, met });
  switch (id) {
    case "storage":
      return c.storage
        ? line("Uses the workspace's file storage")
        : line("Needs file storage, which isn't set up", false);
    case "session_access":
      if (c.sessionAccess)
        return line(`Only for ${c.owns ? "your" : `${c.ownerFirst}'s`} own requests`);
      if (c.owns && c.manages) return { ...line("Needs session access", false), turnOn: true };
      return line(`Needs session access, which only ${c.owner} can turn on`, false);
    case "todo_run":
      return line("When someone hands it a to-do");
    case "plan_run":
      return line("When it plans a task with other agents");
    case "plan_steps":
      return line("When it carries out an approved plan");
    case "requester":
      return line("When a person asks it");
    case "owner_request":
      return line(`Only when it works for ${c.owns ? "you" : c.owner}`);
    case "other_requester":
      return line("Only when someone it's shared with asks");
    case "web":
      return c.web
        ? line("Uses its web access")
        : line("Needs “Search the web and read pages” in What it can do", false);
    default:
      return null;
  }
}

export function requirementLines(tool: ToolInfo, c: RequirementContext): RequirementLine[] {
  return tool.requires.flatMap((id) => requirementLine(id, c) ?? []);
}

/** A variable or header in the server form. A saved one's value is empty until retyped. */
export type { PairRow };

/** An MCP server as its form edits it. Held in the form's own state only: values are secret. */
export interface ServerForm {
  name: string;
  transport: McpTransport;
  command: string;
  /** One argument per line. */
  args: string;
  url: string;
  env: PairRow[];
  headers: PairRow[];
  enabled: boolean;
}

export const NEW_SERVER: ServerForm = {
  name: "",
  transport: "stdio",
  command: "",
  args: "",
  url: "",
  env: [],
  headers: [],
  enabled: true,
};

export function serverForm(server: McpServer): ServerForm {
  return {
    name: server.name,
    transport: server.transport,
    command: server.command ?? "",
    args: (server.args ?? []).join("\n"),
    url: server.url ?? "",
    env: savedPairs(server.env ?? []),
    headers: savedPairs(server.headers ?? []),
    enabled: server.enabled,
  };
}

/** The pairs with a key; a saved one left empty is sent as null so the server keeps it. */
export const pairBodies = (rows: readonly PairRow[]): PairBody[] =>
  sharedPairBodies(rows, { unsavedEmpty: "" });

/** What the form sends: only the fields of its transport. */
export function serverBody(form: ServerForm): McpServerBody {
  const base = { name: form.name.trim(), transport: form.transport, enabled: form.enabled };
  if (form.transport === "stdio") {
    return {
      ...base,
      command: form.command.trim(),
      args: form.args
        .split("\n")
        .map((line) => line.trim())
        .filter(Boolean),
      env: pairBodies(form.env),
    };
  }
  return { ...base, url: form.url.trim(), headers: pairBodies(form.headers) };
}

/** What a saved server runs: its command and arguments, or its URL. */
export function serverTarget(server: Pick<McpServer, "transport" | "command" | "args" | "url">) {
  if (server.transport === "stdio") return [server.command, ...(server.args ?? [])].join(" ");
  return server.url ?? "";
}

/** The keys a saved server keeps secret. */
export function serverKeys(server: Pick<McpServer, "env" | "headers">): string[] {
  return [...(server.env ?? []), ...(server.headers ?? [])].map((p) => p.key);
}

/** Names are lower case as typed. */
export const serverName = (typed: string) => typed.toLowerCase();
