// What a computer card says: its icon, state line, specs, agents, alert and confirmations.
import { lastSeen } from "../lib/dates/phrases";
import type { IconName } from "../ui";
import type { MachineWord, WslComputer } from "./thisComputer";

type Obj = Record<string, unknown>;
const obj = (v: unknown): Obj | null =>
  typeof v === "object" && v !== null && !Array.isArray(v) ? (v as Obj) : null;
const str = (v: unknown): string | null => (typeof v === "string" && v !== "" ? v : null);

/** The gateway record as the page reads it. */
export interface Computer {
  id: string;
  name: string;
  ownerMemberId?: string | null;
  online?: boolean;
  lastSeenAt?: string | null;
  connectedAt?: string | null;
  tokenCreatedAt?: string | null;
  alwaysOn?: boolean;
  alwaysOnSetting?: boolean | null;
  info?: unknown;
  [key: string]: unknown;
}

export interface Runtime {
  runtime: string;
  version: string | null;
  signedIn: boolean | null;
  acpAgents: string[];
}

export interface ComputerInfo {
  hostname: string | null;
  version: string | null;
  install: string | null;
  distro: string | null;
  platform: string | null;
  claudeCodeVersion: string | null;
  runtimes: Runtime[];
  alwaysOn: boolean;
}

export function computerInfo(g: Computer): ComputerInfo {
  const info = obj(g.info) ?? {};
  const runtimes = (Array.isArray(info.runtimes) ? info.runtimes : [])
    .map(obj)
    .filter((r): r is Obj => r !== null && str(r.runtime) !== null)
    .map((r) => ({
      runtime: r.runtime as string,
      version: str(r.version),
      signedIn: typeof r.signedIn === "boolean" ? r.signedIn : null,
      acpAgents: (Array.isArray(r.acpAgents) ? r.acpAgents : [])
        .map((a) => str(obj(a)?.name) ?? str(a))
        .filter((n): n is string => n !== null),
    }));
  return {
    hostname: str(info.hostname),
    version: str(info.version),
    install: str(info.install),
    distro: str(obj(info.inWsl)?.distro),
    platform: str(info.platform),
    claudeCodeVersion: str(info.claudeCodeVersion),
    runtimes,
    alwaysOn: info.alwaysOn === true,
  };
}

export function deviceIcon(g: Computer): IconName {
  const name = g.name.toLowerCase();
  const platform = computerInfo(g).platform?.toLowerCase() ?? "";
  if (g.alwaysOn === true || name.includes("mini") || platform.startsWith("linux")) {
    return "server";
  }
  if (name.includes("studio") || name.includes("imac")) return "monitor";
  return "laptop";
}

/** Numeric comparison of dotted versions; negative when a is older. */
export function compareVersions(a: string, b: string): number {
  const parts = (v: string) => v.split(/[.+-]/).map((p) => Number.parseInt(p, 10) || 0);
  const x = parts(a);
  const y = parts(b);
  for (let i = 0; i < Math.max(x.length, y.length); i += 1) {
    const d = (x[i] ?? 0) - (y[i] ?? 0);
    if (d !== 0) return d;
  }
  return 0;
}

export function newestClaudeCode(computers: readonly Computer[]): string | null {
  let newest: string | null = null;
  for (const g of computers) {
    const v = computerInfo(g).claudeCodeVersion;
    if (v && (newest === null || compareVersions(v, newest) > 0)) newest = v;
  }
  return newest;
}

/** "12 minutes", "3 hours", "2 days": how long a computer has been connected. */
export function connectedFor(ms: number): string {
  const minutes = Math.floor(ms / 60_000);
  const unit = (n: number, word: string) => `${n} ${word}${n === 1 ? "" : "s"}`;
  if (minutes < 60) return unit(minutes, "minute");
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return unit(hours, "hour");
  return unit(Math.floor(hours / 24), "day");
}

export function stateLine(g: Computer, now: Date): string {
  if (g.online === true) {
    const at = g.connectedAt ? Date.parse(g.connectedAt) : Number.NaN;
    if (Number.isNaN(at) || now.getTime() - at < 60_000) return "Online · just connected";
    return `Online · connected for ${connectedFor(now.getTime() - at)}`;
  }
  return g.lastSeenAt
    ? `Offline · last seen ${lastSeen(g.lastSeenAt, now)}`
    : "Offline · never connected";
}

export interface Spec {
  label: string;
  value: string;
  /** Claude Code is older than on another listed computer. */
  update?: boolean;
}

const tokenDate = (iso: string) => {
  const d = new Date(iso);
  return Number.isNaN(d.getTime())
    ? iso
    : d.toLocaleDateString("en-US", { month: "short", day: "numeric", year: "numeric" });
};

export function computerSpecs(
  g: Computer,
  wsl: WslComputer | null,
  newestClaude: string | null,
): Spec[] {
  const info = computerInfo(g);
  const specs: Spec[] = [];
  const seen = g.online === true || !!g.lastSeenAt;
  if (info.hostname) specs.push({ label: "Hostname", value: info.hostname });
  const distro = wsl?.distro ?? info.distro;
  if (distro) {
    specs.push({ label: "Kind", value: `WSL · ${distro}` });
    if (wsl) {
      specs.push({
        label: "Kept running by",
        value: wsl.keepAlive === "systemd" ? "systemd" : "Windows task",
      });
    }
  }
  const claude = info.claudeCodeVersion;
  specs.push({
    label: "Claude Code",
    value: claude ?? (seen ? "Not found" : "—"),
    update: !!claude && !!newestClaude && compareVersions(claude, newestClaude) < 0,
  });
  const codex = info.runtimes.find((r) => r.runtime === "codex" && r.version);
  specs.push({
    label: "Codex",
    value: codex
      ? `${codex.version}${codex.signedIn === false ? " · not signed in" : ""}`
      : "Not found",
  });
  const acp = info.runtimes.find((r) => r.runtime === "acp" && r.version);
  if (acp) {
    specs.push({
      label: "ACP agents",
      value: acp.acpAgents.length ? acp.acpAgents.join(", ") : "None found · custom commands work",
    });
  }
  const gateway = g.online ? "Running" : g.lastSeenAt ? "Not responding" : "Not connected yet";
  specs.push({ label: "Gateway", value: info.version ? `${gateway} · ${info.version}` : gateway });
  if (g.tokenCreatedAt)
    specs.push({ label: "Token", value: `Created ${tokenDate(g.tokenCreatedAt)}` });
  return specs;
}

/** The agent fields read here. */
export interface AgentLike {
  id: string;
  displayName: string;
  kind: string;
  removedAt?: string | null;
  agent?: { gatewayId?: string | null; pausedAt?: string | null; [key: string]: unknown };
}

export interface RunLike {
  agentMemberId: string;
  status: string;
  waitReason?: unknown;
}

export function agentsOn(g: Computer, members: Iterable<AgentLike>): AgentLike[] {
  return [...members].filter(
    (m) => m.kind === "agent" && !m.removedAt && m.agent?.gatewayId === g.id,
  );
}

export type AgentState = "working" | "ready" | "paused";

export function agentState(agent: AgentLike, runs: Iterable<RunLike>): AgentState {
  if (agent.agent?.pausedAt) return "paused";
  for (const r of runs) {
    if (r.agentMemberId === agent.id && r.status === "running") return "working";
  }
  return "ready";
}

export interface Summary {
  online: number;
  total: number;
  agents: number;
  offline: number;
}

export function summary(computers: readonly Computer[], members: Iterable<AgentLike>): Summary {
  const ids = new Set(computers.map((g) => g.id));
  let agents = 0;
  for (const m of members) {
    if (m.kind === "agent" && !m.removedAt && m.agent?.gatewayId && ids.has(m.agent.gatewayId)) {
      agents += 1;
    }
  }
  const online = computers.filter((g) => g.online === true).length;
  return { online, total: computers.length, agents, offline: computers.length - online };
}

/** "Remove and uninstall from Ubuntu", "Remove; Scout & Quill stop" or "Remove it". */
export function removeConfirmation(distro: string | null, agents: readonly AgentLike[]): string {
  if (distro) return `Remove and uninstall from ${distro}`;
  if (agents.length) return `Remove; ${agents.map((a) => a.displayName).join(" & ")} stop`;
  return "Remove it";
}

export interface OfflineAlert {
  /** "3 requests waiting." or null with none waiting. */
  waiting: string | null;
  text: string;
  /** What the owner can unfold. */
  more: OfflineHelp | null;
}

export type OfflineHelp =
  | { kind: "this"; text: string }
  | { kind: "docker"; name: string }
  | { kind: "wake"; name: string }
  | { kind: "never"; text: string };

export function offlineAlert(input: {
  computer: Computer;
  agents: readonly AgentLike[];
  runs: Iterable<RunLike>;
  mine: boolean;
  ownerFirstName: string;
  isThis: boolean;
  machine: MachineWord;
}): OfflineAlert {
  const { computer: g, mine } = input;
  const ids = new Set(input.agents.map((a) => a.id));
  let count = 0;
  for (const r of input.runs) {
    if (ids.has(r.agentMemberId) && r.status === "queued" && r.waitReason === "computer_offline") {
      count += 1;
    }
  }
  const seen = !!g.lastSeenAt;
  const text = mine
    ? seen
      ? "Reconnect it to resume its agents."
      : "Connect it to run its agents."
    : `Ask ${input.ownerFirstName} to ${seen ? "reconnect" : "connect"} it.`;
  let more: OfflineHelp | null = null;
  if (mine) {
    if (input.isThis) {
      more = {
        kind: "this",
        text: `Its gateway runs inside Pellmora: see This ${input.machine}, above. Once it reconnects it picks up waiting requests.`,
      };
    } else if (g.alwaysOn === true) more = { kind: "docker", name: g.name };
    else if (seen) more = { kind: "wake", name: g.name };
    else {
      more = {
        kind: "never",
        text: `It hasn't connected yet. Run its commands on ${g.name}, or choose New token to get them again.`,
      };
    }
  }
  return {
    waiting: count ? `${count === 1 ? "1 request" : `${count} requests`} waiting.` : null,
    text,
    more,
  };
}

/** What the server would decide by itself while the owner hasn't chosen. */
export function inferredAlwaysOn(g: Computer): boolean {
  return g.alwaysOnSetting === null || g.alwaysOnSetting === undefined
    ? g.alwaysOn === true
    : computerInfo(g).alwaysOn;
}

/** What to send when the owner picks a value: null hands the choice back to the server. */
export function alwaysOnValue(g: Computer, wanted: boolean): boolean | null {
  return wanted === inferredAlwaysOn(g) ? null : wanted;
}

export function alwaysOnDetail(g: Computer): string {
  const automatic = g.alwaysOnSetting === null || g.alwaysOnSetting === undefined;
  return automatic && g.alwaysOn === true
    ? "Its gateway runs in Pellmora's server image. Your stand-in and status reporter can use it while your laptop is off."
    : "A server that stays on. Your stand-in and status reporter can use it while your laptop is off.";
}
