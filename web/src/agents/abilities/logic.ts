// What an agent may do, in words, and the rules that tie its abilities to a starting template.
import type { AgentTemplate, CommandGroup } from "../../lib/api/client";
import type { AccessLevel, AgentRuntime, AgentSettings, Inherit, NamePick } from "../admin/types";
import { EVERYTHING } from "../admin/types";
import { runtimeName } from "../runsOn/options";

export type TemplateFields = Pick<
  AgentSettings,
  "template" | "accessLevel" | "commandGroups" | "web"
>;
export type Abilities = TemplateFields & Pick<AgentSettings, "permissionMode">;

export const CUSTOM = "custom";

export const ACCESS_LABELS: Record<AccessLevel, string> = {
  read_only: "Read only",
  edit: "Can edit files",
  full: "Full access",
};

export const ACCESS_DETAILS: Record<AgentRuntime, Record<AccessLevel, string>> = {
  "claude-code": {
    read_only: "Reads files in its folder and searches the web. Can't change anything.",
    edit: "Also creates and edits files in its folder. Can't run commands.",
    full: "Edits files and runs any command on that computer, without asking first.",
  },
  codex: {
    read_only:
      "Reads files and runs commands that only read, in Codex's sandbox. Can't change anything.",
    edit: "Also creates and edits files in its folder, and runs commands there: sandboxed, without network.",
    full: "Runs without Codex's sandbox: any command, any file, the network, without asking first.",
  },
  acp: {
    read_only: "Reads, searches and uses the web. Edits and commands are beyond it.",
    edit: "Also edits files in its folder. Commands are beyond it unless a rule allows them.",
    full: "Every step it asks to take is allowed: any command, any file, without asking you first.",
  },
};

export const FULL_ACCESS_WARNING =
  "Only for agents you trust with this computer. It can install software, delete files and use your network as you. Everything it does is listed in the thread's activity log.";

export const FULL_TEMPLATE_WARNING =
  "It runs any command as you. Keep it to agents you'd hand your terminal.";

/** What "Ask me in Pellmora" means for a runtime at an access level. */
export function askDetail(runtime: AgentRuntime, access: AccessLevel): string {
  if (access === "full") return "Full access never needs to ask.";
  if (runtime === "codex") {
    return "When Codex needs to step outside its sandbox, you get a notification and Allow or Deny. No answer in 10 minutes denies it.";
  }
  if (runtime === "acp") {
    return "When the agent asks before a step its access doesn't allow, you get a notification and Allow or Deny. No answer in 10 minutes denies it.";
  }
  return "You get a notification and Allow or Deny on its request. No answer in 10 minutes denies it.";
}

/** "a", "a and b", "a, b and c". */
export function joinAnd(items: readonly string[]): string {
  if (items.length <= 1) return items[0] ?? "";
  return `${items.slice(0, -1).join(", ")} and ${items[items.length - 1]}`;
}

const lowerFirst = (text: string) => text.charAt(0).toLowerCase() + text.slice(1);

export function groupLabel(id: string, groups: readonly CommandGroup[] | undefined): string {
  return groups?.find((g) => g.id === id)?.label ?? id;
}

/** The sentence that sums up what an agent can do. */
export function abilitiesSentence(
  agentName: string,
  abilities: Abilities,
  catalogue?: { groups: readonly CommandGroup[] } | null,
): string {
  if (abilities.accessLevel === "full") {
    return `${agentName} can do anything on its computer, as you: any command, any file.`;
  }
  const items = [
    abilities.accessLevel === "edit"
      ? "read and edit files in its folder"
      : "read files in its folder",
    ...abilities.commandGroups.map((id) => lowerFirst(groupLabel(id, catalogue?.groups))),
  ];
  if (abilities.template === "repo_helper") items.push("run its tests and builds");
  if (abilities.web) items.push("use the web");
  const otherwise = abilities.permissionMode === "ask" ? "asks you in Pellmora" : "is told no";
  return `${agentName} can ${joinAnd(items)}. Anything else, it ${otherwise}.`;
}

function sameSet(a: readonly string[], b: readonly string[]): boolean {
  const left = new Set(a);
  const right = new Set(b);
  return left.size === right.size && [...left].every((x) => right.has(x));
}

/** The first template these abilities match, else "custom". */
export function templateOf(
  abilities: Omit<TemplateFields, "template">,
  templates: readonly AgentTemplate[],
): string {
  const match = templates.find(
    (t) =>
      t.id !== CUSTOM &&
      t.accessLevel === abilities.accessLevel &&
      t.web === abilities.web &&
      (abilities.accessLevel === "full" || sameSet(t.commandGroups, abilities.commandGroups)),
  );
  return match?.id ?? CUSTOM;
}

/** Choosing a template: it sets access, groups and the web; "custom" keeps them. */
export function applyTemplate<T extends TemplateFields>(
  id: string,
  current: T,
  templates: readonly AgentTemplate[],
): T {
  const template = id === CUSTOM ? undefined : templates.find((t) => t.id === id);
  if (!template) return { ...current, template: CUSTOM };
  return {
    ...current,
    template: template.id,
    accessLevel: template.accessLevel,
    commandGroups: [...template.commandGroups],
    web: template.web,
  };
}

/** Changing access, groups or the web: the change with the template it now matches. */
export function changeAbilities<T extends TemplateFields>(
  current: T,
  change: Partial<Omit<TemplateFields, "template">>,
  templates: readonly AgentTemplate[],
): T {
  const next = { ...current, ...change };
  return { ...next, template: templateOf(next, templates) };
}

export const NOTHING: Inherit = {
  instructions: false,
  settingsRules: false,
  mcpServers: [],
  skills: "none",
  plugins: "none",
  commands: false,
  subagents: false,
};

/** Instructions, rules, commands and subagents on, skills and plugins all; MCP servers aside. */
export function isEverything(inherit: Inherit): boolean {
  return (
    inherit.instructions &&
    inherit.settingsRules &&
    inherit.commands &&
    inherit.subagents &&
    inherit.skills === "all" &&
    inherit.plugins === "all"
  );
}

/** Everything or nothing from the setup, keeping the MCP servers chosen one by one. */
export function everythingOrNothing(on: boolean, inherit: Inherit): Inherit {
  return { ...(on ? EVERYTHING : NOTHING), mcpServers: [...inherit.mcpServers] };
}

const plural = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;

function pickItem(pick: NamePick, noun: string, one: string): string | null {
  if (pick === "all") return noun;
  if (pick === "none" || pick.length === 0) return null;
  return plural(pick.length, one, noun);
}

/** What an agent takes from its owner's setup, in one sentence; `whose` is "your" or "Mira's". */
export function setupSentence(inherit: Inherit, runtime: AgentRuntime, whose: string): string {
  if (runtime === "acp") {
    return `Its own setup on ${whose} computer: its config, instructions and MCP servers, as it loads them.`;
  }
  const name = runtimeName(runtime);
  const servers = inherit.mcpServers.length;
  const mcp = servers ? `, and ${plural(servers, "MCP server", "MCP servers")}` : "";
  if (isEverything(inherit)) return `Everything from ${whose} ${name} setup${mcp}.`;
  const items = [
    inherit.instructions ? "instructions" : null,
    inherit.settingsRules ? "permission rules" : null,
    pickItem(inherit.skills, "skills", "skill"),
    pickItem(inherit.plugins, "plugins", "plugin"),
    inherit.commands ? "slash commands" : null,
    inherit.subagents ? "subagents" : null,
  ].filter((item): item is string => !!item);
  if (!items.length) return `Nothing from ${whose} setup${mcp}.`;
  return `Part of ${whose} ${name} setup: ${items.join(", ")}${mcp}.`;
}

/** The picker's line when not choosing: "All 7: a, b, c, d, e…" or "No skills.". */
export function pickLine(pick: "all" | "none", names: readonly string[], noun: string): string {
  if (pick === "none" || !names.length) return `No ${noun}.`;
  const more = names.length > 5 ? "…" : "";
  return `All ${names.length}: ${names.slice(0, 5).join(", ")}${more}`;
}

/** Where choosing one by one starts: every name from "all", none from "none". */
export function startChoosing(pick: NamePick, names: readonly string[]): string[] {
  if (Array.isArray(pick)) return [...pick];
  return pick === "all" ? [...names] : [];
}

/** The first six, joined: "/review, /ship". */
export function firstSix(names: readonly string[], prefix = ""): string {
  return names
    .slice(0, 6)
    .map((n) => prefix + n)
    .join(", ");
}
