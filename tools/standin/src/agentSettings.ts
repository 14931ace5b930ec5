// An agent's settings as the server keeps them: the defaults of a new agent, the catalogue of
// templates and command groups its abilities are built from, the handle rules, and the check
// of a settings body (POST /api/agents and PATCH /api/agents/:id share it).
//
// Error forms the client maps onto its fields: "handle: …" (a malformed handle), 409 (a handle
// another member uses), "name: …" (no name), a message that mentions "computer" (the computer
// can't be used); anything else is a general error.
import { HttpError } from "./http.ts";
import { agentInfo, firstName, isRec } from "./named.ts";
import type { MemberRec, State, WorkspaceRec } from "./state.ts";

type Rec = Record<string, unknown>;

export const ACCESS_LEVELS = ["read_only", "edit", "full"];
export const PERMISSION_MODES = ["deny", "ask"];
export const RUNTIMES = ["claude-code", "codex", "acp"];
export const SESSION_MODES = ["headless", "visible"];
export const PROFILES = ["restricted", "isolated", "owner_environment"];

export const NAME_MAX = 80;
export const PURPOSE_MAX = 40;
export const INSTRUCTIONS_MAX = 20_000;
export const STARTERS_MAX = 4;
export const STARTER_MAX = 120;
const HANDLE_MAX = 24;

export const HANDLE = /^[a-z0-9][a-z0-9_-]{1,23}$/;
export const HANDLE_TAKEN = "Another member already uses that handle.";
const HANDLE_FORM = `handle: 2 to 24 lower-case letters, digits, "-" or "_", starting with a letter or digit.`;

export interface Template {
  id: string;
  label: string;
  description: string;
  accessLevel: string;
  commandGroups: string[];
  web: boolean;
}

export interface CommandGroup {
  id: string;
  label: string;
  description: string;
  writes: boolean;
  network: boolean;
  /** The runtime's permission rules the group stands for. */
  rules: string[];
}

export const TEMPLATES: Template[] = [
  {
    id: "researcher",
    label: "Researcher",
    description: "Reads its folder, git history and GitHub, and searches the web. Changes nothing.",
    accessLevel: "read_only",
    commandGroups: ["git-read", "gh-read"],
    web: true,
  },
  {
    id: "repo_helper",
    label: "Repo helper",
    description:
      "Reviews changes, runs the tests and builds, and fixes small things in its folder.",
    accessLevel: "edit",
    commandGroups: ["git-read", "gh-read"],
    web: true,
  },
  {
    id: "builder",
    label: "Builder",
    description: "Writes code in its folder, commits to its branch and runs the tests.",
    accessLevel: "edit",
    commandGroups: ["git-read", "git-write", "gh-read", "test-build"],
    web: true,
  },
  {
    id: "operator",
    label: "Operator",
    description: "Anything on its computer, as its owner: installs, scripts, servers.",
    accessLevel: "full",
    commandGroups: [],
    web: true,
  },
  {
    id: "custom",
    label: "Custom",
    description: "Pick each ability yourself.",
    accessLevel: "read_only",
    commandGroups: [],
    web: false,
  },
];

/** Rules a template adds beyond its groups. */
export const TEMPLATE_RULES: Record<string, string[]> = {
  repo_helper: ["Bash(npm test:*)", "Bash(npm run build:*)"],
};

export const GROUPS: CommandGroup[] = [
  {
    id: "git-read",
    label: "Read git history",
    description: "git log, status, diff, show and blame.",
    writes: false,
    network: false,
    rules: [
      "Bash(git log:*)",
      "Bash(git status:*)",
      "Bash(git diff:*)",
      "Bash(git show:*)",
      "Bash(git blame:*)",
    ],
  },
  {
    id: "git-write",
    label: "Commit and push",
    description: "git add, commit, switch and push.",
    writes: true,
    network: true,
    rules: ["Bash(git add:*)", "Bash(git commit:*)", "Bash(git switch:*)", "Bash(git push:*)"],
  },
  {
    id: "gh-read",
    label: "Read GitHub issues and pull requests",
    description: "gh issue, pr and run: view and list.",
    writes: false,
    network: true,
    rules: [
      "Bash(gh issue view:*)",
      "Bash(gh issue list:*)",
      "Bash(gh pr view:*)",
      "Bash(gh pr list:*)",
      "Bash(gh run view:*)",
    ],
  },
  {
    id: "gh-write",
    label: "Comment on GitHub",
    description: "gh issue comment and gh pr comment.",
    writes: true,
    network: true,
    rules: ["Bash(gh issue comment:*)", "Bash(gh pr comment:*)"],
  },
  {
    id: "test-build",
    label: "Run tests and builds",
    description: "npm test, npm run build, cargo test, go test and pytest.",
    writes: true,
    network: false,
    rules: [
      "Bash(npm test:*)",
      "Bash(npm run build:*)",
      "Bash(cargo test:*)",
      "Bash(go test:*)",
      "Bash(pytest:*)",
    ],
  },
  {
    id: "packages",
    label: "Install packages",
    description: "npm install and pip install, from the public registries.",
    writes: true,
    network: true,
    rules: ["Bash(npm install:*)", "Bash(pip install:*)"],
  },
];

/** The catalogue as GET /api/capabilities answers it. */
export function catalogue() {
  return {
    templates: TEMPLATES,
    groups: GROUPS.map(({ rules: _r, ...g }) => g),
  };
}

export const EVERYTHING = {
  instructions: true,
  settingsRules: true,
  mcpServers: [] as string[],
  skills: "all" as unknown,
  plugins: "all" as unknown,
  commands: true,
  subagents: true,
};

/** A new agent's settings before anything is chosen. */
export function newAgentSettings(): Rec {
  return {
    purpose: "",
    instructions: "",
    gatewayId: null,
    workdir: "",
    accessLevel: "read_only",
    model: "",
    sessionMode: "headless",
    sessionAccess: false,
    verbose: false,
    starters: [],
    runtime: "claude-code",
    acp: null,
    permissionMode: "deny",
    template: "researcher",
    commandGroups: ["git-read", "gh-read"],
    web: true,
    inherit: structuredClone(EVERYTHING),
    sharedProfile: "restricted",
    sharedTools: false,
    modelFallback: false,
  };
}

/**
 * A premade job's agent: a new agent's settings, then read-only on `gatewayId` with no tools,
 * no commands and nothing from its person's setup.
 */
export function premadeJobSettings(job: string, purpose: string, gatewayId: string): Rec {
  return {
    ...newAgentSettings(),
    job,
    purpose,
    gatewayId,
    template: "custom",
    accessLevel: "read_only",
    commandGroups: [],
    web: false,
    permissionMode: "deny",
    inherit: {
      instructions: false,
      settingsRules: false,
      mcpServers: [],
      skills: "none",
      plugins: "none",
      commands: false,
      subagents: false,
    },
  };
}

/** The settings of an agent with the defaults for what its record leaves out. */
export function settingsOf(agent: MemberRec): Rec {
  return { ...newAgentSettings(), ...agentInfo(agent) };
}

/**
 * A handle from a name: lower case, accents off, other characters as "-", no "-" or "_" at
 * either end, at most 24 characters; "member-…" when that leaves fewer than 2; "-2", "-3", …
 * while taken.
 */
export function suggestedHandle(name: string, taken: Iterable<string>): string {
  const trim = (s: string) => s.replace(/^[-_]+|[-_]+$/g, "");
  let base = trim(
    name
      .toLowerCase()
      .normalize("NFKD")
      .replace(/\p{M}/gu, "")
      .replace(/[^a-z0-9_-]+/g, "-"),
  );
  base = trim(base.slice(0, HANDLE_MAX));
  if (base.length < 2) base = trim(`member-${base}`.slice(0, HANDLE_MAX));
  const used = new Set(taken);
  let handle = base;
  for (let n = 2; used.has(handle); n++) {
    const suffix = `-${n}`;
    handle = trim(base.slice(0, HANDLE_MAX - suffix.length)) + suffix;
  }
  return handle;
}

/** Handles of the workspace's members, but for the removed ones and `except`. */
export function takenHandles(state: State, ws: WorkspaceRec, except?: string): string[] {
  return state.members
    .filter((m) => m.workspaceId === ws.id && !m.removedAt && m.id !== except)
    .map((m) => m.handle);
}

/** A typed handle, checked: 400 "handle: …" when malformed, 409 when another member has it. */
export function checkedHandle(
  state: State,
  ws: WorkspaceRec,
  value: unknown,
  except?: string,
): string {
  const handle = typeof value === "string" ? value.trim().replace(/^@/, "") : "";
  if (!HANDLE.test(handle)) throw new HttpError(400, HANDLE_FORM);
  if (takenHandles(state, ws, except).includes(handle)) throw new HttpError(409, HANDLE_TAKEN);
  return handle;
}

export function checkedName(value: unknown): string {
  const name = typeof value === "string" ? value.trim() : "";
  if (!name) throw new HttpError(400, "name: give it a name.");
  if ([...name].length > NAME_MAX) {
    throw new HttpError(400, `Keep its name to ${NAME_MAX} characters.`);
  }
  return name;
}

const strings = (value: unknown): string[] | null =>
  Array.isArray(value) && value.every((v) => typeof v === "string") ? value : null;

function namePick(value: unknown, what: string): unknown {
  if (value === "all" || value === "none") return value;
  const list = strings(value);
  if (list) return [...new Set(list)];
  throw new HttpError(400, `${what} is "all", "none" or a list of names.`);
}

export function checkedInherit(value: unknown): Rec {
  if (!isRec(value)) throw new HttpError(400, "inherit must be an object.");
  const flag = (name: string) => {
    const v = value[name];
    if (v === undefined) return true;
    if (typeof v !== "boolean") throw new HttpError(400, `inherit.${name} is true or false.`);
    return v;
  };
  const servers = value.mcpServers === undefined ? [] : strings(value.mcpServers);
  if (!servers) throw new HttpError(400, "inherit.mcpServers is a list of names.");
  return {
    instructions: flag("instructions"),
    settingsRules: flag("settingsRules"),
    mcpServers: [...new Set(servers)],
    skills: value.skills === undefined ? "all" : namePick(value.skills, "inherit.skills"),
    plugins: value.plugins === undefined ? "all" : namePick(value.plugins, "inherit.plugins"),
    commands: flag("commands"),
    subagents: flag("subagents"),
  };
}

export function checkedAcp(value: unknown): Rec | null {
  if (value === null) return null;
  if (!isRec(value)) throw new HttpError(400, "acp is null or {preset, command, args}.");
  const command = typeof value.command === "string" ? value.command.trim() : "";
  if (!command) {
    throw new HttpError(400, "Give the command that starts its ACP agent.");
  }
  const args = value.args === undefined ? [] : strings(value.args);
  if (!args) throw new HttpError(400, "acp.args is a list of words.");
  const preset = typeof value.preset === "string" && value.preset ? value.preset : null;
  return { preset, command, args };
}

function oneOf(value: unknown, options: string[], what: string): string {
  if (typeof value === "string" && options.includes(value)) return value;
  throw new HttpError(400, `${what} must be one of ${options.join(", ")}.`);
}

function flag(value: unknown, what: string): boolean {
  if (typeof value !== "boolean") throw new HttpError(400, `${what} is true or false.`);
  return value;
}

/** The abilities part of a body (also a computer's defaults for new agents). */
export function checkedGroups(value: unknown): string[] {
  const list = strings(value);
  if (!list) throw new HttpError(400, "commandGroups is a list of group ids.");
  const unknown = list.find((g) => !GROUPS.some((x) => x.id === g));
  if (unknown) throw new HttpError(400, `There's no command group called ${unknown}.`);
  return [...new Set(list)];
}

export function checkedTemplate(value: unknown): string {
  if (typeof value === "string" && TEMPLATES.some((t) => t.id === value)) return value;
  throw new HttpError(400, `There's no template called ${String(value)}.`);
}

export const EXAMPLES_MAX = 6;
const EXAMPLE_REQUEST_MAX = 300;
const EXAMPLE_OUTCOME_MAX = 1000;

/** Examples for the agent directory: at most 6 {request, outcome}, each with a request. */
export function checkedExamples(value: unknown): { request: string; outcome: string }[] {
  if (!Array.isArray(value)) throw new HttpError(400, "examples is a list of {request, outcome}.");
  if (value.length > EXAMPLES_MAX) {
    throw new HttpError(400, `Give at most ${EXAMPLES_MAX} examples.`);
  }
  return value.map((e) => {
    const request = isRec(e) && typeof e.request === "string" ? e.request.trim() : "";
    const outcome = isRec(e) && typeof e.outcome === "string" ? e.outcome.trim() : "";
    if (!request) throw new HttpError(400, "Each example needs what someone might ask.");
    if ([...request].length > EXAMPLE_REQUEST_MAX) {
      throw new HttpError(400, `Keep an example's request to ${EXAMPLE_REQUEST_MAX} characters.`);
    }
    if ([...outcome].length > EXAMPLE_OUTCOME_MAX) {
      throw new HttpError(400, `Keep what it hands back to ${EXAMPLE_OUTCOME_MAX} characters.`);
    }
    return { request, outcome };
  });
}

/** Settings fields only the agent's owner may change: they are about the owner's computer. */
export const OWNER_ONLY = [
  "gatewayId",
  "acp",
  "sessionAccess",
  "sharedProfile",
  "sharedTools",
  "inherit",
];

/** A premade agent's abilities are fixed. */
export const FIXED_FOR_PREMADE = [
  "runtime",
  "acp",
  "accessLevel",
  "permissionMode",
  "template",
  "commandGroups",
  "web",
  "sessionAccess",
  "inherit",
  "sharedProfile",
  "sharedTools",
];

/**
 * The settings fields a body gives, checked. `owner` is the agent's owner (whose computers it
 * may run on). Fields the body leaves out are left out; unknown fields are ignored.
 */
export function checkedSettings(
  state: State,
  ws: WorkspaceRec,
  body: unknown,
  owner: MemberRec,
): Rec {
  const b = isRec(body) ? body : {};
  const out: Rec = {};
  const has = (name: string) => b[name] !== undefined;
  const textOf = (name: string, max: number, what: string, trim = true) => {
    const v = b[name];
    if (typeof v !== "string") throw new HttpError(400, `${name} must be text.`);
    const t = trim ? v.trim() : v;
    if ([...t].length > max) throw new HttpError(400, `Keep ${what} to ${max} characters.`);
    return t;
  };
  if (has("purpose")) out.purpose = textOf("purpose", PURPOSE_MAX, "the purpose");
  if (has("instructions")) {
    out.instructions = textOf("instructions", INSTRUCTIONS_MAX, "the instructions", false);
  }
  if (has("gatewayId")) {
    const id = b.gatewayId;
    if (id !== null && typeof id !== "string") {
      throw new HttpError(400, "gatewayId is a computer's id or null.");
    }
    if (id) {
      const g = state.gateways.find((x) => x.id === id && x.workspaceId === ws.id);
      if (!g) throw new HttpError(400, "That computer isn't in this workspace.");
      if (g.ownerMemberId !== owner.id) {
        throw new HttpError(400, `That computer isn't one of ${firstName(owner)}'s computers.`);
      }
    }
    out.gatewayId = id || null;
  }
  if (has("workdir")) out.workdir = textOf("workdir", 1000, "the folder");
  if (has("accessLevel")) out.accessLevel = oneOf(b.accessLevel, ACCESS_LEVELS, "accessLevel");
  if (has("model")) {
    if (b.model !== null && typeof b.model !== "string") {
      throw new HttpError(400, "model must be text.");
    }
    out.model = typeof b.model === "string" ? b.model.trim() : "";
  }
  if (has("sessionMode")) out.sessionMode = oneOf(b.sessionMode, SESSION_MODES, "sessionMode");
  if (has("sessionAccess")) out.sessionAccess = flag(b.sessionAccess, "sessionAccess");
  if (has("verbose")) out.verbose = flag(b.verbose, "verbose");
  if (has("starters")) {
    const list = strings(b.starters);
    if (!list) throw new HttpError(400, "starters is a list of questions.");
    const kept = list.map((s) => s.trim()).filter(Boolean);
    if (kept.length > STARTERS_MAX) {
      throw new HttpError(400, `Give at most ${STARTERS_MAX} suggested questions.`);
    }
    if (kept.some((s) => [...s].length > STARTER_MAX)) {
      throw new HttpError(400, `Keep each suggested question to ${STARTER_MAX} characters.`);
    }
    out.starters = kept;
  }
  if (has("runtime")) out.runtime = oneOf(b.runtime, RUNTIMES, "runtime");
  if (has("acp")) out.acp = checkedAcp(b.acp);
  if (has("permissionMode")) {
    out.permissionMode = oneOf(b.permissionMode, PERMISSION_MODES, "permissionMode");
  }
  if (has("template")) out.template = checkedTemplate(b.template);
  if (has("commandGroups")) out.commandGroups = checkedGroups(b.commandGroups);
  if (has("web")) out.web = flag(b.web, "web");
  if (has("inherit")) out.inherit = checkedInherit(b.inherit);
  if (has("sharedProfile")) out.sharedProfile = oneOf(b.sharedProfile, PROFILES, "sharedProfile");
  if (has("sharedTools")) out.sharedTools = flag(b.sharedTools, "sharedTools");
  if (has("modelFallback")) out.modelFallback = flag(b.modelFallback, "modelFallback");
  return out;
}
