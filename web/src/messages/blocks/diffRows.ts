// A diff's lines with the old and new line numbers each hunk header "@@ -a,b +c,d @@" starts.

export type DiffKind = "hunk" | "add" | "del" | "ctx";

export interface DiffRow {
  kind: DiffKind;
  /** Line numbers in the old and the new file; null where the line isn't in that file. */
  old: number | null;
  new: number | null;
  /** The line without its first-column mark. */
  text: string;
}

const HUNK = /^@@ -(\d+)(?:,\d+)? \+(\d+)(?:,\d+)? @@/;

/** The kind of a diff line by its first characters. */
export function diffLineKind(line: string): DiffKind {
  if (line.startsWith("@@")) return "hunk";
  if (line.startsWith("+")) return "add";
  if (line.startsWith("-")) return "del";
  return "ctx";
}

export function diffRows(lines: readonly string[]): DiffRow[] {
  let oldAt = 0;
  let newAt = 0;
  return lines.map((line) => {
    const hunk = HUNK.exec(line);
    if (hunk) {
      oldAt = Number(hunk[1]);
      newAt = Number(hunk[2]);
      return { kind: "hunk", old: null, new: null, text: line };
    }
    // Cut markers and "\ No newline at end of file" are notes between lines, not lines.
    if (line.startsWith("@@") || line.startsWith("\\") || line.trim() === "…") {
      return { kind: "hunk", old: null, new: null, text: line };
    }
    const kind = diffLineKind(line);
    if (kind === "add") return { kind, old: null, new: newAt++, text: line.slice(1) };
    if (kind === "del") return { kind, old: oldAt++, new: null, text: line.slice(1) };
    return { kind, old: oldAt++, new: newAt++, text: line.startsWith(" ") ? line.slice(1) : line };
  });
}
