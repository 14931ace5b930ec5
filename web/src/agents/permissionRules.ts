// The one check of a permission rule before anyone may allow it always. A rule such as
// "Bash(npm run lint:*)" lets an agent run matching commands without asking again, so a rule
// that could match any command, chain or expand into another, or run inline code is refused.
export type RuleVerdict = { ok: true } | { ok: false; reason: string };

/** Words that open a shell construct rather than name a program. */
export const SHELL_KEYWORDS: readonly string[] = [
  "for",
  "while",
  "until",
  "if",
  "case",
  "select",
  "function",
  "do",
  "then",
  "{",
  "(",
  "((",
  "[[",
  "!",
];

/** Programs that run whatever command follows them. */
export const COMMAND_RUNNERS: readonly string[] = [
  "bash",
  "sh",
  "zsh",
  "fish",
  "dash",
  "eval",
  "exec",
  "source",
  ".",
  "sudo",
  "doas",
  "xargs",
  "env",
  "nohup",
  "nice",
  "timeout",
  "time",
  "watch",
];

export interface Interpreter {
  /** Program names it goes by, without a folder or ".exe". */
  names: RegExp;
  /** Options that take the code to run inline (single letters also count combined, "-ne"). */
  inline: readonly string[];
  /** First arguments that run inline code or read it from the keyboard. */
  inlineCommands?: readonly string[];
  /** Options naming the module to run in place of a script ("python -m pytest"). */
  module?: readonly string[];
  /** The program text is always the first argument (awk). */
  alwaysInline?: boolean;
  /** Options compare without case (PowerShell, cmd). */
  anyCase?: boolean;
}

/**
 * Interpreters: allowed only when the rule names the script they run as their first argument,
 * and never with an option that runs code given inline.
 */
export const INTERPRETERS: readonly Interpreter[] = [
  { names: /^(python|pypy)[0-9.]*$/, inline: ["-c"], module: ["-m"] },
  { names: /^(node|nodejs)$/, inline: ["-e", "-p", "--eval", "--print"] },
  { names: /^deno$/, inline: ["-e", "--eval"], inlineCommands: ["eval", "repl"] },
  { names: /^bun$/, inline: ["-e", "-p", "--eval", "--print"], inlineCommands: ["repl"] },
  { names: /^perl[0-9.]*$/, inline: ["-e", "-E"] },
  { names: /^ruby[0-9.]*$/, inline: ["-e"] },
  { names: /^php[0-9.]*$/, inline: ["-r", "-R", "-B", "-E"] },
  { names: /^(lua[0-9.]*|luajit)$/, inline: ["-e"] },
  { names: /^(Rscript|R)$/, inline: ["-e", "--expr"] },
  { names: /^osascript$/, inline: ["-e"] },
  { names: /^(awk|gawk|mawk|nawk)$/, inline: [], alwaysInline: true },
  {
    names: /^(pwsh|powershell)$/i,
    inline: ["-c", "-command", "-e", "-ec", "-encodedcommand"],
    anyCase: true,
  },
  { names: /^cmd$/i, inline: ["/c", "/k", "/r"], anyCase: true },
];

const TOOL_RULE = /^([A-Za-z][A-Za-z0-9_.-]*)(?:\((.*)\))?$/s;
// `;` `&` `|` `<` `>` and backquote chain or redirect; every `$` expands something ("$(",
// "${", "$HOME", "$'\x73udo'"), which could turn into another program or option.
const SHELL_CONTROL = /[;&|<>`$]/;
// eslint-disable-next-line no-control-regex -- control characters are what it matches
const CONTROL_CHARACTER = /[\u0000-\u001f\u007f-\u009f\u2028\u2029]/;
const WILDCARD = /[*?]|\[.*\]/;
const ASSIGNMENT = /^[A-Za-z_][A-Za-z0-9_]*=/;

const no = (reason: string): RuleVerdict => ({ ok: false, reason });

/** Words of a command as the shell would see them, quotes and backslashes taken out. */
function words(command: string): string[] {
  const out: string[] = [];
  let word = "";
  let started = false;
  let quote: string | null = null;
  for (let i = 0; i < command.length; i += 1) {
    const c = command[i]!;
    if (quote) {
      if (c === quote) quote = null;
      else if (c === "\\" && quote === '"' && i + 1 < command.length) word += command[++i];
      else word += c;
    } else if (c === "'" || c === '"') {
      quote = c;
      started = true;
    } else if (c === "\\" && i + 1 < command.length) {
      word += command[++i];
      started = true;
    } else if (/\s/.test(c)) {
      if (started) out.push(word);
      word = "";
      started = false;
    } else {
      word += c;
      started = true;
    }
  }
  if (started) out.push(word);
  return out;
}

/** The program a word names: its last path segment, without ".exe". */
function programName(word: string): string {
  const segments = word.split(/[\\/]/);
  const last = segments[segments.length - 1] || word;
  return last.replace(/\.exe$/i, "");
}

/** The command inside "Bash(…)" with a trailing ":*" taken off, or null for another tool. */
export function ruleCommand(rule: string): string | null {
  const m = TOOL_RULE.exec(rule);
  if (!m || m[1]!.toLowerCase() !== "bash" || m[2] === undefined) return null;
  return m[2].replace(/:\*$/, "").trim();
}

function isInlineOption(arg: string, interpreter: Interpreter): boolean {
  const cased = interpreter.anyCase ? arg.toLowerCase() : arg;
  for (const option of interpreter.inline) {
    if (cased === option || (option.startsWith("--") && cased.startsWith(`${option}=`))) {
      return true;
    }
    // Single-letter options combine: "-ne", "-Bc", "-lne".
    const letter = /^-([A-Za-z])$/.exec(option)?.[1];
    if (letter && /^-[A-Za-z]+$/.test(cased) && cased.slice(1).includes(letter)) return true;
  }
  return false;
}

function checkInterpreter(name: string, args: string[], interpreter: Interpreter): RuleVerdict {
  if (interpreter.alwaysInline) return no(`“${name}” runs the program written in the command.`);
  const inline = args.find((arg) => isInlineOption(arg, interpreter));
  if (inline) return no(`“${name} ${inline}” runs code given inline.`);
  const first = args[0];
  if (first !== undefined && interpreter.inlineCommands?.includes(first)) {
    return no(`“${name} ${first}” runs code given inline.`);
  }
  // The script (or module) must come first: anything else would let the rule match any code.
  const named =
    first !== undefined && interpreter.module?.includes(first)
      ? args[1] !== undefined && !args[1].startsWith("-") && !WILDCARD.test(args[1])
      : first !== undefined && !first.startsWith("-") && !WILDCARD.test(first);
  if (!named) return no(`“${name}” could run any code: name the script it runs first.`);
  return { ok: true };
}

function checkCommand(command: string): RuleVerdict {
  if (SHELL_CONTROL.test(command)) {
    return no(
      "It chains, redirects or expands commands (; & | < > ` or $), so it could run others.",
    );
  }
  const list = words(command);
  if (list.every((word) => /^\**$/.test(word))) return no("It names no command, so it allows any.");
  const first = list[0]!;
  if (ASSIGNMENT.test(first)) return no("It sets variables before its command.");
  if (/^[({!]|^\[\[/.test(first)) {
    return no(`“${first}” starts a shell loop or script, which a rule can't allow.`);
  }
  // A shell reads "C:\Tools\bash.exe" as one escaped word, Windows as a path: check both.
  const written = command.split(/\s/, 1)[0]!.replace(/["']/g, "");
  for (const name of new Set([programName(first), programName(written)])) {
    if (SHELL_KEYWORDS.includes(name)) {
      return no(`“${name}” starts a shell loop or script, which a rule can't allow.`);
    }
    if (WILDCARD.test(name)) return no("Its command could be any program.");
    if (COMMAND_RUNNERS.includes(name)) return no(`“${name}” runs other commands.`);
    const interpreter = INTERPRETERS.find((entry) => entry.names.test(name));
    const verdict = interpreter ? checkInterpreter(name, list.slice(1), interpreter) : null;
    if (verdict && !verdict.ok) return verdict;
  }
  return { ok: true };
}

/** Whether a rule such as "Bash(npm run lint:*)" may be allowed always, and why not. */
export function checkRule(rule: string | null | undefined): RuleVerdict {
  if (!rule) return no("There's no rule.");
  if (CONTROL_CHARACTER.test(rule))
    return no("It holds a line break or another control character.");
  const m = TOOL_RULE.exec(rule);
  if (!m) return no("That isn't a permission rule.");
  if (m[1]!.toLowerCase() !== "bash") return { ok: true };
  if (m[2] === undefined) return no("Bash on its own allows every command.");
  const command = ruleCommand(rule)!;
  if (!command) return no("It names no command, so it allows any.");
  return checkCommand(command);
}

export function canAllowRule(rule: string | null | undefined): boolean {
  return checkRule(rule).ok;
}

/** A shell loop or multi-step script: it starts with a shell keyword or substitutes a command. */
export function looksLikeShellScript(command: string): boolean {
  const first = words(command.trim())[0] ?? "";
  return (
    command.includes("$(") ||
    command.includes("`") ||
    SHELL_KEYWORDS.includes(programName(first)) ||
    /^\s*([({!]|\[\[)/.test(command)
  );
}
