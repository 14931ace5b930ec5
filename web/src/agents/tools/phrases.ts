// What the Tools section says, where it depends on the agent, its runtime or the viewer.
import type { AgentRuntime } from "../admin/types";
import type { McpTransport } from "../clients/tools";

export const toolsLead = (on: number, all: number, agent: string) =>
  `${on} of ${all} Pellmora tools on. A note on a tool goes into ${agent}'s instructions, under “How to use your tools”.`;

export const notManagerNote = (owner: string, agent: string) =>
  `Only ${owner} and the people they let manage ${agent} can change its tools.`;

export const ownerOnlyNote = (owner: string) =>
  `Only ${owner} can change this: it reaches their own sessions.`;

export const LOCAL_NETWORK_LABEL = "May view pages on this computer's network";

export const localNetworkDetail = (agent: string) =>
  `Off: it can't open localhost or anything else on your network (your router, local services, other computers). Turn on only if you want ${agent} to look at pages you run yourself.`;

export const localNetworkOthers = (owner: string) =>
  `Only ${owner} can change this: it's about pages on ${owner}'s own computer and network.`;

/** What reaches which runtime: skills don't reach ACP agents, nor Codex outside its own folder. */
export function skillsLead(runtime: AgentRuntime, workdir: string): string {
  if (runtime === "acp") {
    return "Skills reach Claude Code and Codex agents: an ACP agent doesn't load them, so these wait until it runs on one of those.";
  }
  if (runtime === "codex" && workdir.trim()) {
    return "Codex reads skills from the folder it works in, so they reach it only in Pellmora's own folder for it (Runs on › Folder, left empty). Claude Code agents get them anywhere.";
  }
  return "Instructions, scripts and references for a kind of task, shared in the workspace. It uses one when a request fits.";
}

export const NO_STORAGE_SKILLS =
  "Skills are kept in the workspace's file storage, which isn't set up. A workspace owner can add it in Workspace settings.";
export const NO_SKILLS =
  "No skills in the workspace yet. Workspace owners add them in Workspace settings › Skills.";

export const CLI_TOOLS_TEXT =
  "To let it run ffmpeg, Whisper, jq or pandoc without asking, turn on a command group or add them under Always allowed.";

export function serversLead(computer: string | null, runtime: AgentRuntime): string {
  const lead = `More tools from MCP servers you add for it. They run on ${computer ?? "its computer"}, and their tools don't ask first.`;
  return runtime === "codex" ? `${lead} Codex can't use SSE servers.` : lead;
}

export const serversHidden = (owner: string, agent: string) =>
  `Only ${owner} adds MCP servers for ${agent}: they run on ${owner}'s computer, with ${owner}'s keys.`;

export const serversShared = (agent: string) =>
  `People who can use ${agent} can have it use these, with your keys.`;

export const TRANSPORTS: { id: McpTransport; label: string }[] = [
  { id: "stdio", label: "A command on its computer" },
  { id: "http", label: "A URL (streamable HTTP)" },
  { id: "sse", label: "A URL (SSE, older servers)" },
];

/** The chip beside a server's name. */
export const transportChip = (transport: McpTransport) =>
  transport === "stdio" ? "command" : transport.toUpperCase();

export const secretsHint = (transport: McpTransport) =>
  transport === "stdio"
    ? "Keys and tokens go in variables: they're encrypted, never shown again, and only its computer gets them. Arguments isn't kept secret."
    : "Keys and tokens go in headers: they're encrypted, never shown again, and only its computer gets them. The URL isn't kept secret.";

export const savedKeys = (keys: readonly string[]) => `${keys.join(", ")}: saved, never shown`;
