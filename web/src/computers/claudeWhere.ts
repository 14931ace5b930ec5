// Where Claude Code lives on a Windows computer: the locator's report, read defensively, and
// what the chooser offers from it.
import type { MachineWord } from "./thisComputer";

export type ClaudeSelection = { where: "windows" } | { where: "wsl"; distro?: string };

export interface WslDistroReport {
  name: string;
  state: string | null;
  wslVersion: number;
  isDefault: boolean;
  probed: boolean;
  claudeVersion: string | null;
  signedIn: boolean;
  home: string | null;
}

export interface ClaudeReport {
  supported: boolean;
  selected: ClaudeSelection;
  saved: ClaudeSelection | null;
  windows: { version: string | null; signedIn: boolean } | null;
  distros: WslDistroReport[];
  agentFolder: string | null;
}

type Obj = Record<string, unknown>;
const obj = (v: unknown): Obj | null =>
  typeof v === "object" && v !== null && !Array.isArray(v) ? (v as Obj) : null;
const str = (v: unknown): string | null => (typeof v === "string" && v !== "" ? v : null);

function readSelection(value: unknown): ClaudeSelection | null {
  const o = obj(value);
  if (!o) return null;
  if (o.where === "wsl") {
    const distro = str(o.distro);
    return distro ? { where: "wsl", distro } : { where: "wsl" };
  }
  return { where: "windows" };
}

/** The locator's answer, or null when it isn't a report (failed, or from something else). */
export function readClaudeReport(reply: unknown): ClaudeReport | null {
  const r = obj(reply);
  if (!r || r.ok === false || typeof r.supported !== "boolean") return null;
  const win = obj(r.windows);
  const wsl = obj(r.wsl);
  const distros = (Array.isArray(wsl?.distros) ? wsl.distros : [])
    .map(obj)
    .filter((d): d is Obj => d !== null && str(d.name) !== null)
    .map((d) => ({
      name: d.name as string,
      state: str(d.state),
      wslVersion: typeof d.wslVersion === "number" ? d.wslVersion : 2,
      isDefault: d.isDefault === true,
      probed: d.probed !== false,
      claudeVersion: str(d.claudeVersion),
      signedIn: d.signedIn === true,
      home: str(d.home),
    }));
  return {
    supported: r.supported,
    selected: readSelection(r.selected) ?? { where: "windows" },
    saved: readSelection(r.saved),
    windows: win ? { version: str(win.version), signedIn: win.signedIn === true } : null,
    distros,
    agentFolder: str(r.agentFolder),
  };
}

export interface ClaudeOption {
  key: string;
  label: string;
  detail: string;
  signedIn: boolean;
  selection: ClaudeSelection;
}

export function selectionKey(s: ClaudeSelection): string {
  return s.where === "windows" ? "windows" : `wsl:${s.distro ?? ""}`;
}

export function keySelection(key: string): ClaudeSelection {
  return key.startsWith("wsl:") ? { where: "wsl", distro: key.slice(4) } : { where: "windows" };
}

const detail = (version: string, signedIn: boolean) =>
  `Claude Code ${version} · ${signedIn ? "signed in" : "not signed in"}`;

export function claudeOptions(report: ClaudeReport): ClaudeOption[] {
  const out: ClaudeOption[] = [];
  if (report.windows?.version) {
    out.push({
      key: "windows",
      label: "Windows",
      detail: detail(report.windows.version, report.windows.signedIn),
      signedIn: report.windows.signedIn,
      selection: { where: "windows" },
    });
  }
  for (const d of report.distros) {
    if (!d.claudeVersion) continue;
    out.push({
      key: `wsl:${d.name}`,
      label: `WSL (${d.name})`,
      detail: detail(d.claudeVersion, d.signedIn),
      signedIn: d.signedIn,
      selection: { where: "wsl", distro: d.name },
    });
  }
  return out;
}

export type ChooserMode = "missing" | "single" | "choice";

export interface ChooserView {
  mode: ChooserMode;
  options: ClaudeOption[];
  selectedKey: string | null;
  /** The sentences under the options. */
  hints: string[];
  /** Distros that were stopped and so not looked at, as a sentence; null when none. */
  notProbed: string | null;
}

export const MISSING_TEXT = "Claude Code wasn't found on Windows or in WSL.";
export const MISSING_HINT =
  "Install Claude Code on Windows, then sign in by running claude once. Using WSL? Install Claude Code inside your distro and sign in there, then Check again.";

export function chooserView(report: ClaudeReport, machine: MachineWord): ChooserView {
  const options = claudeOptions(report);
  const stopped = report.distros.filter((d) => !d.probed).map((d) => d.name);
  const notProbed =
    stopped.length === 0
      ? null
      : stopped.length === 1
        ? `Not looked at, because it is stopped: ${stopped[0]}. Check again starts it.`
        : `Not looked at, because they are stopped: ${stopped.join(", ")}. Check again starts them.`;
  if (options.length === 0) {
    return { mode: "missing", options, selectedKey: null, hints: [MISSING_HINT], notProbed };
  }
  const wanted = selectionKey(report.selected);
  const chosen =
    options.find((o) => o.key === wanted) ?? options.find((o) => o.signedIn) ?? options[0]!;
  const hints: string[] = [];
  if (options.length === 1) {
    hints.push(
      chosen.selection.where === "wsl"
        ? `Agents use the Claude Code inside ${chosen.selection.distro}, with its own sign-in.`
        : `Agents use the Claude Code on this ${machine}.`,
    );
  } else {
    hints.push("Agents use the Claude Code you pick, with its own sign-in and settings.");
  }
  if (chosen.selection.where === "wsl") {
    hints.push("New agents get their folders inside WSL, in ~/.pellmora/agents.");
  }
  if (!chosen.signedIn) {
    const where = chosen.selection.where === "wsl" ? "in WSL" : `on this ${machine}`;
    hints.push(`It isn't signed in: run claude once ${where}.`);
  }
  return {
    mode: options.length === 1 ? "single" : "choice",
    options,
    selectedKey: chosen.key,
    hints,
    notProbed,
  };
}

/** A quick report that found nothing while some distro went unlooked-at calls for a full check. */
export function needsFullCheck(report: ClaudeReport): boolean {
  const found = !!report.windows?.version || report.distros.some((d) => d.claudeVersion);
  return !found && report.distros.some((d) => !d.probed);
}
