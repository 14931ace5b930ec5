// Recognising a command in the composer's text, and the small look-ups every part needs.
import type { CommandRecord } from "./types";

export type Classified =
  | { kind: "escaped"; text: string }
  | { kind: "command"; name: string; rest: string }
  | { kind: "text" };

const COMMAND = /^\s*\/([A-Za-z][A-Za-z0-9-]*)(?:\s+([\s\S]*))?$/;

/** "//x" sends "/x" as text; "/name …" runs a command; anything else is a message. */
export function classify(text: string): Classified {
  if (/^\s*\/\//.test(text)) return { kind: "escaped", text: text.replace("/", "") };
  const m = COMMAND.exec(text);
  if (!m) return { kind: "text" };
  return { kind: "command", name: (m[1] ?? "").toLowerCase(), rest: (m[2] ?? "").trim() };
}

export interface LiveParse {
  name: string;
  /** Null while the name is still being typed. */
  args: string | null;
}

/** What the slash menu reads while the user types a one-line command. */
export function liveParse(text: string): LiveParse | null {
  if (!text.startsWith("/") || text.startsWith("//") || /[\r\n]/.test(text)) return null;
  const m = /^\/(\S*)(?:\s([\s\S]*))?$/.exec(text);
  if (!m) return null;
  return { name: (m[1] ?? "").toLowerCase(), args: m[2] ?? null };
}

/** The command of that name, else the first with it as an alias. */
export function findCommand<T extends Pick<CommandRecord, "name" | "aliases">>(
  commands: readonly T[],
  name: string,
): T | undefined {
  const wanted = name.toLowerCase();
  return (
    commands.find((c) => c.name === wanted) ?? commands.find((c) => c.aliases.includes(wanted))
  );
}

/** "/remind <me|@who> <when> <what>". */
export function usage(command: Pick<CommandRecord, "name" | "args">): string {
  return [
    `/${command.name}`,
    ...command.args.map((a) => (a.optional ? `[${a.name}]` : `<${a.name}>`)),
  ].join(" ");
}
