// "Connect your AI tools": the commands and configuration for each system and app. Addresses
// and folders go into shell words, JSON and TOML through quoting and serialisers, so quotes or
// backslashes in them can't change what a line does.
import { DOWNLOAD_BASE, shellQuote } from "../../computers";
import { platformOf } from "../../desktop";
import type { TokenAccess } from "./client";
import { NAME_MAX } from "./tokens";

export type System = "macos" | "linux" | "windows";
export type App = "claude-desktop" | "claude-code" | "codex" | "other";

export const SYSTEMS: readonly { id: System; label: string }[] = [
  { id: "macos", label: "macOS" },
  { id: "linux", label: "Linux" },
  { id: "windows", label: "Windows" },
];

export const APPS: readonly { id: App; label: string }[] = [
  { id: "claude-desktop", label: "Claude Desktop" },
  { id: "claude-code", label: "Claude Code" },
  { id: "codex", label: "Codex" },
  { id: "other", label: "Other MCP apps" },
];

/** Where the command-line installer is published. */
export const CLI_BASE = `${DOWNLOAD_BASE}/pellmora/cli`;

/** The tab a browser's user agent opens on; anything not Mac or Windows reads as Linux. */
export function systemOf(userAgent: string): System {
  const platform = platformOf(userAgent);
  return platform === "other" ? "linux" : platform;
}

/** Characters a shell reads as themselves. */
const PLAIN_WORD = /^[A-Za-z0-9._~:/@%+=,-]+$/;

/** A word for the system's shell: as it is when plain, else quoted. */
export function shellWord(value: string, system: System): string {
  if (PLAIN_WORD.test(value)) return value;
  return system === "windows" ? `'${value.replace(/'/g, "''")}'` : shellQuote(value);
}

export function installShell(system: System): string {
  return system === "windows" ? "PowerShell" : "Terminal";
}

export function installLine(system: System): string {
  return system === "windows"
    ? `irm ${CLI_BASE}/install.ps1 | iex`
    : `curl -fsSL ${CLI_BASE}/install.sh | sh`;
}

export function installNote(system: System): string {
  return system === "windows"
    ? "Open a new PowerShell window first."
    : "It goes in ~/.local/bin; open a new terminal if it isn't found.";
}

const PASTE: Record<System, string> = {
  windows: "Get-Clipboard",
  macos: "pbpaste",
  linux: "xclip -selection clipboard -o",
};

/** Signs in with the token on the clipboard, so it never shows on screen or in the history. */
export function signInLine(system: System, server: string): string {
  return `${PASTE[system]} | pellmora login --server ${shellWord(server, system)} --token-stdin`;
}

/** The name step 2 gives a token: "{app} on {host}", cut to the longest name allowed. */
export function presetName(app: App, host: string | null): string {
  const label = app === "other" ? "AI tools" : APPS.find((a) => a.id === app)!.label;
  const plain = (host ?? "").trim().replace(/\.local$/i, "");
  return [...`${label} on ${plain || "this computer"}`].slice(0, NAME_MAX).join("");
}

export interface TokenPreset {
  name: string;
  access: TokenAccess;
  areas: string[];
  expiry: "90";
}

export const PRESET_AREAS = ["rooms", "messages", "files", "todos", "search", "agents"];

export function tokenPreset(app: App, host: string | null): TokenPreset {
  return { name: presetName(app, host), access: "write", areas: PRESET_AREAS, expiry: "90" };
}

/** What the MCP entry runs: the installed command by its full path when the home is known. */
export function mcpCommand(system: System, home: string | null): string {
  if (!home || system === "windows") return "pellmora";
  return `${home.replace(/\/+$/, "")}/.local/bin/pellmora`;
}

export const mcpArgs = (server: string) => ["mcp", "--server", server];

export function claudeDesktopFile(system: System): string | null {
  if (system === "macos") return "~/Library/Application Support/Claude/claude_desktop_config.json";
  if (system === "windows") return "%APPDATA%\\Claude\\claude_desktop_config.json";
  return null;
}

export function claudeDesktopJson(command: string, server: string): string {
  return JSON.stringify({ mcpServers: { pellmora: { command, args: mcpArgs(server) } } }, null, 2);
}

export function claudeCodeLine(server: string, system: System): string {
  return `claude mcp add --scope user pellmora -- pellmora mcp --server ${shellWord(server, system)}`;
}

/** A TOML basic string: quotes, backslashes and control characters escaped. */
export function tomlString(value: string): string {
  let out = "";
  for (const c of value) {
    const code = c.charCodeAt(0);
    if (c === "\\" || c === '"') out += `\\${c}`;
    else if (c === "\n") out += "\\n";
    else if (c === "\t") out += "\\t";
    else if (c === "\r") out += "\\r";
    else if (code < 0x20 || code === 0x7f) out += `\\u${code.toString(16).padStart(4, "0")}`;
    else out += c;
  }
  return `"${out}"`;
}

export function codexFile(system: System): string {
  return system === "windows" ? "%USERPROFILE%\\.codex\\config.toml" : "~/.codex/config.toml";
}

export function codexToml(server: string, entry = "pellmora"): string[] {
  return [
    `[mcp_servers.${entry.replace(/-/g, "_")}]`,
    `command = ${tomlString("pellmora")}`,
    `args = [${mcpArgs(server).map(tomlString).join(", ")}]`,
  ];
}

export function otherAppLines(server: string): string[] {
  return ["command: pellmora", `args: ${JSON.stringify(mcpArgs(server))}`];
}

/** This browser's system. */
export function thisSystem(): System {
  return systemOf(typeof navigator === "undefined" ? "" : navigator.userAgent);
}
