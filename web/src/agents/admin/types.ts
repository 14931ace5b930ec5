// What the agent administration screens read and write: an agent's settings, what its
// computer reports, its statistics and check-backs.
import type { Gateway, Member } from "../../lib/api/types";
import { examplesOf, type Example } from "../clients/configs";

export type AccessLevel = "read_only" | "edit" | "full";
export type PermissionMode = "deny" | "ask";
export type AgentRuntime = "claude-code" | "codex" | "acp";
/** "visible": a session its owner can watch; "headless": each request runs unseen. */
export type SessionMode = "headless" | "visible";

/** The command that starts an ACP agent; `preset` names a known one. */
export interface AcpCommand {
  preset?: string | null;
  command: string;
  args: string[];
}

/** A list of names, or every one, or none. */
export type NamePick = "all" | "none" | string[];

/** What an agent takes from its owner's own setup on its computer. */
export interface Inherit {
  instructions: boolean;
  settingsRules: boolean;
  mcpServers: string[];
  skills: NamePick;
  plugins: NamePick;
  commands: boolean;
  subagents: boolean;
}

/** The agent's settings that the page edits. */
export interface AgentSettings {
  purpose: string;
  instructions: string;
  gatewayId: string | null;
  workdir: string;
  accessLevel: AccessLevel;
  model: string;
  sessionMode: SessionMode;
  sessionAccess: boolean;
  verbose: boolean;
  starters: string[];
  runtime: AgentRuntime;
  acp: AcpCommand | null;
  permissionMode: PermissionMode;
  template: string;
  commandGroups: string[];
  web: boolean;
  inherit: Inherit;
}

export type ExecutionProfile = "restricted" | "isolated" | "owner_environment";

/** Someone the agent is shared with, and whether they may also change it. */
export interface AgentShare {
  memberId: string;
  permission: "use" | "manage";
}

/** Where a copied agent's configuration came from. */
export interface CopiedFrom {
  agentId: string | null;
  versionId: string | null;
  /** The version in use. */
  version: number | null;
  /** The source's newest published version. */
  latestVersion: number | null;
}

/** The `agent` record of an agent member, as the page reads it. */
export interface AgentRecord extends AgentSettings {
  ownerMemberId: string | null;
  job: string | null;
  shareMode: string | null;
  shares: AgentShare[];
  maintainers: string[];
  ownership: string | null;
  needsOwnerSince: string | null;
  /** Who pays for a workspace agent, in words. */
  funding: string | null;
  pausedAt: string | null;
  configVersion: number | null;
  copiedFrom: CopiedFrom | null;
  /** Others may copy its published versions from the directory. */
  configShared: boolean;
  examples: Example[];
  /** Publishing needs a passing evaluation. */
  evalGate: boolean;
  requireApproval: boolean;
  sharedProfile: ExecutionProfile;
  sharedTools: boolean;
  modelFallback: boolean;
}

export const EVERYTHING: Inherit = {
  instructions: true,
  settingsRules: true,
  mcpServers: [],
  skills: "all",
  plugins: "all",
  commands: true,
  subagents: true,
};

/** A new agent's settings before anything is chosen. */
export const NEW_AGENT_SETTINGS: AgentSettings = {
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
  inherit: EVERYTHING,
};

const isRec = (v: unknown): v is Record<string, unknown> => !!v && typeof v === "object";
const str = (v: unknown, fallback = "") => (typeof v === "string" ? v : fallback);
const strs = (v: unknown) => (Array.isArray(v) ? v.filter((x) => typeof x === "string") : []);
const pick = (v: unknown, fallback: NamePick): NamePick =>
  v === "all" || v === "none" ? v : Array.isArray(v) ? strs(v) : fallback;

function inheritOf(v: unknown): Inherit {
  if (!isRec(v)) return EVERYTHING;
  return {
    instructions: v.instructions !== false,
    settingsRules: v.settingsRules !== false,
    mcpServers: strs(v.mcpServers),
    skills: pick(v.skills, "all"),
    plugins: pick(v.plugins, "all"),
    commands: v.commands !== false,
    subagents: v.subagents !== false,
  };
}

function acpOf(v: unknown): AcpCommand | null {
  if (!isRec(v)) return null;
  return {
    preset: typeof v.preset === "string" ? v.preset : null,
    command: str(v.command),
    args: strs(v.args),
  };
}

const numOrNull = (v: unknown) => (typeof v === "number" && Number.isFinite(v) ? v : null);

function sharesOf(v: unknown): AgentShare[] {
  if (!Array.isArray(v)) return [];
  return v.flatMap((s) =>
    isRec(s) && typeof s.memberId === "string"
      ? [{ memberId: s.memberId, permission: s.permission === "manage" ? "manage" : "use" }]
      : [],
  );
}

function copiedFromOf(v: unknown): CopiedFrom | null {
  if (!isRec(v)) return null;
  return {
    agentId: typeof v.agentId === "string" && v.agentId ? v.agentId : null,
    versionId: typeof v.versionId === "string" && v.versionId ? v.versionId : null,
    version: numOrNull(v.version),
    latestVersion: numOrNull(v.latestVersion),
  };
}

const oneOf = <T extends string>(v: unknown, options: readonly T[], fallback: T): T =>
  options.includes(v as T) ? (v as T) : fallback;

/** The agent record of a member, with the defaults for whatever the server left out. */
export function agentRecord(member: Member): AgentRecord {
  const a: Record<string, unknown> = isRec(member.agent) ? member.agent : {};
  const d = NEW_AGENT_SETTINGS;
  return {
    purpose: str(a.purpose),
    instructions: str(a.instructions),
    gatewayId: typeof a.gatewayId === "string" && a.gatewayId ? a.gatewayId : null,
    workdir: str(a.workdir),
    accessLevel: oneOf(a.accessLevel, ["read_only", "edit", "full"], d.accessLevel),
    model: str(a.model),
    sessionMode: a.sessionMode === "visible" ? "visible" : "headless",
    sessionAccess: a.sessionAccess === true,
    verbose: a.verbose === true,
    starters: strs(a.starters),
    runtime: oneOf(a.runtime, ["claude-code", "codex", "acp"], d.runtime),
    acp: acpOf(a.acp),
    permissionMode: a.permissionMode === "ask" ? "ask" : "deny",
    template: str(a.template, "custom") || "custom",
    commandGroups: Array.isArray(a.commandGroups) ? strs(a.commandGroups) : d.commandGroups,
    web: a.web !== false,
    inherit: inheritOf(a.inherit),
    ownerMemberId: typeof a.ownerMemberId === "string" ? a.ownerMemberId : null,
    job: typeof a.job === "string" && a.job ? a.job : null,
    shareMode: typeof a.shareMode === "string" ? a.shareMode : null,
    shares: sharesOf(a.shares),
    maintainers: strs(a.maintainers),
    ownership: typeof a.ownership === "string" ? a.ownership : null,
    needsOwnerSince: typeof a.needsOwnerSince === "string" ? a.needsOwnerSince : null,
    funding: typeof a.funding === "string" && a.funding ? a.funding : null,
    pausedAt: typeof a.pausedAt === "string" && a.pausedAt ? a.pausedAt : null,
    configVersion: numOrNull(a.configVersion),
    copiedFrom: copiedFromOf(a.copiedFrom),
    configShared: a.configShared === true,
    examples: examplesOf(a.examples),
    evalGate: a.evalGate === true,
    requireApproval: a.requireApproval === true,
    sharedProfile: oneOf(
      a.sharedProfile,
      ["restricted", "isolated", "owner_environment"],
      "restricted",
    ),
    sharedTools: a.sharedTools === true,
    modelFallback: a.modelFallback === true,
  };
}

/** What an ACP agent said it can do, after its first run. */
export interface AcpCapabilities {
  agentName?: string;
  version?: string;
  resume?: boolean;
  images?: boolean;
  models?: string[];
  asksPermission?: boolean;
}

/** An ACP agent a computer found. */
export interface AcpAgentFound {
  preset?: string | null;
  name?: string;
  command: string;
  args: string[];
  path?: string;
  capabilities?: AcpCapabilities | null;
}

/** One runtime a computer reports. */
export interface RuntimeEntry {
  runtime: AgentRuntime | (string & {});
  version?: string | null;
  signedIn?: boolean;
  models?: string[];
  /** Codex: it can run visible sessions. */
  visible?: boolean;
  contract?: { profiles?: string[] } | null;
  acpAgents?: AcpAgentFound[];
}

/** What a computer's gateway reports about itself. */
export interface GatewayInfo {
  runtimes: RuntimeEntry[];
  workRoot: string | null;
  hostname: string | null;
  platform: string | null;
}

export function gatewayInfo(gateway: Gateway | undefined): GatewayInfo {
  const info: Record<string, unknown> = isRec(gateway?.info) ? gateway.info : {};
  const runtimes = Array.isArray(info.runtimes)
    ? info.runtimes.filter((r): r is RuntimeEntry => isRec(r) && typeof r.runtime === "string")
    : [];
  return {
    runtimes,
    workRoot: typeof info.workRoot === "string" && info.workRoot ? info.workRoot : null,
    hostname: typeof info.hostname === "string" && info.hostname ? info.hostname : null,
    platform: typeof info.platform === "string" && info.platform ? info.platform : null,
  };
}

/** The answer of the agent's statistics. */
export interface AgentStats {
  runsThisWeek: number;
  averageSeconds: number | null;
  successRate: number | null;
  recent: RecentRun[];
}

export interface RecentRun {
  runId: string;
  status: string;
  text?: string | null;
  requestedBy?: string | null;
  roomId?: string | null;
  createdAt: string;
  durationSeconds?: number | null;
}

/** A check-back the agent scheduled. */
export interface Followup {
  id: string;
  status: "pending" | "running" | "done" | "cancelled" | "failed";
  note?: string | null;
  dueAt: string;
  where?: string | null;
  askedBy?: string | null;
  reason?: string | null;
  roomId?: string | null;
  threadRootId?: string | null;
  canCancel?: boolean;
}

/** A computer's defaults for new agents. */
export interface AgentDefaults {
  template: string;
  accessLevel: AccessLevel;
  commandGroups: string[];
  web: boolean;
  inherit: Inherit;
}

export interface InventoryMcp {
  name: string;
  type?: string;
  target?: string;
  hasSecrets?: boolean;
}

/** What a computer's own Claude Code and Codex setups hold; null until its gateway says. */
export interface Inventory {
  claude?: {
    instructions: boolean;
    allowRules: number;
    denyRules: number;
    mcpServers: InventoryMcp[];
    skills: { name: string; description?: string }[];
    plugins: string[];
    commands: string[];
    subagents: string[];
    hookEvents: string[];
  } | null;
  codex?: {
    instructions: boolean;
    mcpServers: InventoryMcp[];
    plugins: string[];
    skills: string[];
  } | null;
}

export interface ComputerSetup {
  defaults: AgentDefaults | null;
  inventory: Inventory | null;
}
