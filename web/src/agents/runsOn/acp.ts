// ACP agents: the known presets and their names, and the command line an owner types to start
// one, read into words and written back.
import type { AcpAgentFound, AcpCommand } from "../admin/types";

/** Known ACP agents by preset, in the order they are suggested. */
export const ACP_PRESETS: Readonly<Record<string, string>> = {
  gemini: "Gemini CLI",
  "claude-agent-acp": "Claude Code (ACP adapter)",
  "claude-code-acp": "Claude Code (older ACP adapter)",
  "codex-acp": "Codex (ACP adapter)",
  goose: "Goose",
  opencode: "OpenCode",
  qwen: "Qwen Code",
  auggie: "Auggie (Augment)",
  copilot: "GitHub Copilot CLI",
  kiro: "Kiro CLI",
  kimi: "Kimi CLI",
  vibe: "Mistral Vibe",
};

/** Its preset's name, else the name its computer found it under, else its program's name. */
export function acpAgentName(
  agent: Pick<AcpCommand, "preset" | "command"> & Pick<AcpAgentFound, "name">,
): string {
  const preset = agent.preset ? ACP_PRESETS[agent.preset] : undefined;
  if (preset) return preset;
  if (agent.name) return agent.name;
  const last = agent.command
    .split(/[\\/]/)
    .filter((s) => s !== "")
    .pop();
  return last || "ACP agent";
}

/**
 * Splits a typed command into words: white space outside quotes separates them, single or
 * double quotes group (an unclosed one runs to the end), and inside double quotes a backslash
 * escapes a double quote or a backslash. `""` is an empty word.
 */
export function parseCommand(text: string): string[] {
  const words: string[] = [];
  let word = "";
  let started = false;
  let i = 0;
  while (i < text.length) {
    const ch = text.charAt(i);
    if (/\s/.test(ch)) {
      if (started) words.push(word);
      word = "";
      started = false;
      i++;
    } else if (ch === "'") {
      const end = text.indexOf("'", i + 1);
      const stop = end < 0 ? text.length : end;
      word += text.slice(i + 1, stop);
      started = true;
      i = stop + 1;
    } else if (ch === '"') {
      started = true;
      i++;
      while (i < text.length && text.charAt(i) !== '"') {
        const next = text.charAt(i + 1);
        if (text.charAt(i) === "\\" && (next === '"' || next === "\\")) {
          word += next;
          i += 2;
        } else {
          word += text.charAt(i);
          i++;
        }
      }
      i++; // the closing quote, when there is one
    } else {
      word += ch;
      started = true;
      i++;
    }
  }
  if (started) words.push(word);
  return words;
}

/** Writes one word so `parseCommand` reads it back unchanged. */
function showWord(word: string): string {
  if (word !== "" && !/[\s"'\\]/.test(word)) return word;
  return `"${word.replace(/[\\"]/g, (c) => `\\${c}`)}"`;
}

/** The words as one line, quoted where needed: an empty word shows as `""`. */
export function showCommand(words: readonly string[]): string {
  return words.map(showWord).join(" ");
}

/** The command and its arguments as one typed line. */
export function commandText(acp: Pick<AcpCommand, "command" | "args"> | null): string {
  if (!acp) return "";
  const words = [acp.command, ...acp.args];
  return words.length === 1 && words[0] === "" ? "" : showCommand(words);
}

/** The command a typed line starts: its first word, and the rest as arguments. */
export function commandFromText(text: string): AcpCommand {
  const [command = "", ...args] = parseCommand(text);
  return { preset: null, command, args };
}

const sameWords = (a: readonly string[], b: readonly string[]) =>
  a.length === b.length && a.every((w, i) => w === b[i]);

/** Whether two commands start the same program the same way. */
export function sameCommand(
  a: Pick<AcpCommand, "command" | "args"> | null,
  b: Pick<AcpCommand, "command" | "args"> | null,
): boolean {
  return !!a && !!b && a.command === b.command && sameWords(a.args, b.args);
}

/**
 * Which found agent a command is: the one with its preset, or for a command without one, the
 * preset-less agent it matches word for word.
 */
export function chosenAcpAgent(value: AcpCommand | null, found: readonly AcpAgentFound[]): number {
  if (!value) return -1;
  if (value.preset) return found.findIndex((f) => f.preset === value.preset);
  return found.findIndex((f) => !f.preset && sameCommand({ ...f, args: f.args ?? [] }, value));
}
