// Where an agent runs: the runtime, model and session choices a computer's report allows,
// its default folder, and the names these show under.
import type { Gateway } from "../../lib/api/types";
import type {
  AcpAgentFound,
  AcpCommand,
  AgentRuntime,
  GatewayInfo,
  RuntimeEntry,
  SessionMode,
} from "../admin/types";
import { acpAgentName } from "./acp";

export interface FieldOption<T extends string = string> {
  value: T;
  label: string;
  disabled?: boolean;
}

const PLAIN_NAMES: Record<AgentRuntime, string> = {
  "claude-code": "Claude Code",
  codex: "Codex",
  acp: "Other agent (ACP)",
};

/** "Claude Code", "Codex", or the ACP agent's name ("ACP agent" when none is set). */
export function runtimeName(runtime: AgentRuntime, acp?: AcpCommand | null): string {
  if (runtime === "acp") return acp ? acpAgentName(acp) : "ACP agent";
  return PLAIN_NAMES[runtime];
}

const MODEL_NAMES: Record<string, string> = { opus: "Opus", sonnet: "Sonnet", haiku: "Haiku" };

/** The model as lists and lines show it. */
export function modelName(model: string): string {
  return model ? (MODEL_NAMES[model] ?? model) : "Default model";
}

export function runtimeEntry(
  info: GatewayInfo | null,
  runtime: AgentRuntime,
): RuntimeEntry | undefined {
  return info?.runtimes.find((r) => r.runtime === runtime);
}

/**
 * The runtimes to offer for a computer (`info` null: none chosen). `current` is the runtime
 * the agent already has: it stays choosable whatever the computer says.
 */
export function runtimeOptions(
  info: GatewayInfo | null,
  current: AgentRuntime | null,
  hasAcpFeature: boolean,
  computerName: string,
): FieldOption<AgentRuntime>[] {
  const runtimes: AgentRuntime[] = ["claude-code", "codex"];
  if (hasAcpFeature || current === "acp") runtimes.push("acp");
  // An older gateway says nothing about what it has: nothing to judge by.
  const reported = !!info && info.runtimes.length > 0;
  return runtimes.map((runtime) => {
    const plain = PLAIN_NAMES[runtime];
    if (!reported) return { value: runtime, label: plain };
    const entry = runtimeEntry(info, runtime);
    const keep = runtime === current;
    if (runtime === "acp") {
      return entry
        ? { value: runtime, label: plain }
        : { value: runtime, label: `${plain}: update ${computerName}'s gateway`, disabled: !keep };
    }
    if (!entry?.version) {
      return { value: runtime, label: `${plain} (not on ${computerName})`, disabled: !keep };
    }
    const signedOut = entry.signedIn === false ? " (not signed in)" : "";
    return { value: runtime, label: `${plain} ${entry.version}${signedOut}` };
  });
}

/** The note under "Runs with" for a chosen computer, if any. */
export function runtimeHint(
  info: GatewayInfo | null,
  runtime: AgentRuntime,
  computerName: string,
): string | null {
  if (!info) return null;
  if (info.runtimes.length === 0) {
    return "Its gateway is older and doesn't say what it has. Update it to see.";
  }
  if (runtime === "codex" && runtimeEntry(info, "codex")?.signedIn === false) {
    return `Run codex login on ${computerName} first.`;
  }
  return null;
}

const CLAUDE_MODELS: FieldOption[] = [
  { value: "opus", label: "Opus · most capable" },
  { value: "sonnet", label: "Sonnet · balanced" },
  { value: "haiku", label: "Haiku · fastest" },
];

const DEFAULT_MODEL: Record<AgentRuntime, string> = {
  "claude-code": "Default (Claude Code's choice)",
  codex: "Default (Codex's choice)",
  acp: "Default (the agent's choice)",
};

/** The models a computer's runtime entry, or a found ACP agent, says it has. */
function reportedModels(source: RuntimeEntry | AcpAgentFound | null | undefined): string[] {
  if (!source) return [];
  const models = "runtime" in source ? source.models : source.capabilities?.models;
  return Array.isArray(models) ? models.filter((m) => typeof m === "string" && m !== "") : [];
}

/**
 * The model choices ("" is the runtime's default). `source` is the computer's entry for the
 * runtime (Codex) or the chosen ACP agent (ACP); Claude Code has its own fixed list.
 */
export function modelOptions(
  runtime: AgentRuntime,
  current: string,
  source?: RuntimeEntry | AcpAgentFound | null,
): FieldOption[] {
  const listed =
    runtime === "claude-code"
      ? CLAUDE_MODELS
      : reportedModels(source).map((m) => ({ value: m, label: m }));
  const options: FieldOption[] = [{ value: "", label: DEFAULT_MODEL[runtime] }];
  for (const option of listed) {
    if (!options.some((o) => o.value === option.value)) options.push(option);
  }
  if (current && !options.some((o) => o.value === current)) {
    options.push({ value: current, label: current });
  }
  return options;
}

export interface SessionModeOption extends FieldOption<SessionMode> {
  detail: string;
}

/** "Each request": headless or visible, as the runtime (and for Codex its computer) allows. */
export function sessionModeOptions(
  runtime: AgentRuntime,
  entry?: RuntimeEntry | null,
): SessionModeOption[] {
  if (runtime === "acp") {
    return [
      {
        value: "headless",
        label: "Headless",
        detail:
          "Each request runs on its own and closes. A follow-up in the thread continues its session when the agent can.",
      },
      {
        value: "visible",
        label: "Visible",
        detail: "ACP agents run in the background: there's no session to open while they work.",
        disabled: true,
      },
    ];
  }
  const name = PLAIN_NAMES[runtime];
  const headless: SessionModeOption = {
    value: "headless",
    label: "Headless",
    detail: `Each request runs on its own and closes. You can continue a finished run in ${name}.`,
  };
  if (runtime === "claude-code") {
    return [
      headless,
      {
        value: "visible",
        label: `Visible in ${name}`,
        detail:
          "A background Claude Code session you can watch with claude attach, answer, and keep working in. Its folder must be trusted in Claude Code: run claude there once.",
      },
    ];
  }
  // A gateway that doesn't say its Codex can run visible sessions can't.
  const canShow = entry?.visible === true;
  return [
    headless,
    {
      value: "visible",
      label: `Visible in ${name}`,
      detail: canShow
        ? "A Codex session you can open while it works (codex agents, the Codex app, or Open in Codex), answer, and keep working in."
        : "Its computer's gateway can't run visible Codex sessions: update it (they need macOS or Linux).",
      disabled: !canShow,
    },
  ];
}

/** The folder an agent works in when none is given. */
export function defaultFolder(info: GatewayInfo | null, handle: string): string {
  const root = info?.workRoot?.replace(/\/+$/, "");
  return root !== undefined ? `${root}/${handle}` : `~/.pellmora/agents/${handle}`;
}

export function folderHint(info: GatewayInfo | null): string {
  return info?.workRoot
    ? `On this server computer, folders are inside ${info.workRoot}. Empty: its own folder there.`
    : "Empty: its own folder in ~/.pellmora/agents.";
}

/** The ACP agents a computer found. */
export function foundAcpAgents(info: GatewayInfo | null): AcpAgentFound[] {
  const agents = runtimeEntry(info, "acp")?.acpAgents;
  return Array.isArray(agents) ? agents.filter((a) => typeof a?.command === "string") : [];
}

export interface RunsWith {
  runtime: AgentRuntime;
  model: string;
  sessionMode: SessionMode;
  acp: AcpCommand | null;
}

/**
 * What choosing `next` as the runtime changes: the model stays only with the same runtime;
 * ACP runs headless and starts from the first agent the computer found, or an empty command.
 */
export function runtimeChange(
  current: RunsWith,
  next: AgentRuntime,
  found: readonly AcpAgentFound[],
): Partial<RunsWith> {
  if (next === current.runtime) return {};
  const change: Partial<RunsWith> = { runtime: next, model: "" };
  if (next === "acp") {
    change.sessionMode = "headless";
    if (!current.acp) {
      const first = found[0];
      change.acp = first
        ? { preset: first.preset ?? null, command: first.command, args: [...(first.args ?? [])] }
        : { preset: null, command: "", args: [] };
    }
  }
  return change;
}

const online = (g: Gateway) => g.online === true;

/** The owner's computers for the Computer select: online first, then by name. */
export function computerOptions(
  gateways: Iterable<Gateway>,
  ownerId: string | null,
): FieldOption[] {
  return [...gateways]
    .filter((g) => !!ownerId && g.ownerMemberId === ownerId)
    .sort((a, b) => Number(online(b)) - Number(online(a)) || a.name.localeCompare(b.name))
    .map((g) => ({
      value: g.id,
      label: `${g.name}${g.alwaysOn ? " · always on" : ""}${online(g) ? "" : " (offline)"}`,
    }));
}
