// What a preview card shows of a file's text: folded lines, table rows, diff lines, JSON.
import { countOf } from "../../lib/dates";
import { baseType, extensionOf, readCsv, type FileLike } from "../rules";

export const FOLDED_LINES = 40;
export const FOLDED_ROWS = 8;
export const UNFOLDED_ROWS = 200;
/** The largest HTML page shown as a page, and the largest PDF whose first page is drawn. */
export const HTML_PREVIEW_BYTES = 2 * 1024 * 1024;
export const PDF_PREVIEW_BYTES = 20 * 1024 * 1024;

export function isHtmlFile(file: FileLike): boolean {
  const ext = extensionOf(file.name);
  return ext === "html" || ext === "htm" || baseType(file) === "text/html";
}

export interface Lines {
  lines: string[];
  /** Lines were left out: past the limit, or the text itself was cut. */
  more: boolean;
}

/**
 * The text's lines: breaks normalised, the last line dropped when the text was cut (it may be
 * partial), at most `limit` lines, trailing empty lines removed. A cut text of a single line
 * keeps it, partial as it is, rather than showing nothing.
 */
export function textLines(text: string, truncated: boolean, limit = Infinity): Lines {
  const all = text.replace(/\r\n?/g, "\n").split("\n");
  if (truncated && all.length > 1) all.pop();
  const lines = withoutTrailingEmpty(all);
  const cut = lines.length > limit;
  return {
    lines: cut ? withoutTrailingEmpty(lines.slice(0, limit)) : lines,
    more: cut || truncated,
  };
}

function withoutTrailingEmpty(lines: string[]): string[] {
  let end = lines.length;
  while (end > 0 && lines[end - 1] === "") end--;
  return end === lines.length ? lines : lines.slice(0, end);
}

export interface Table {
  header: string[];
  rows: string[][];
  /** Rows were left out. */
  more: boolean;
}

/**
 * A table of at most `limit` rows (the first as header). A cut text is shortened to its last full
 * line, and a row still open there (a quoted field with line breaks) is left out: never a half
 * row.
 */
export function csvTable(
  text: string,
  truncated: boolean,
  delimiter: string,
  limit: number,
): Table {
  let source = text;
  if (truncated) {
    const last = Math.max(source.lastIndexOf("\n"), source.lastIndexOf("\r"));
    source = last < 0 ? "" : source.slice(0, last + 1);
  }
  const read = readCsv(source, { delimiter, limit });
  const rows = read.rows;
  // With nothing left over, the last row is whole only when the text ended on a row break
  // outside quotes: one more character there starts a row of its own.
  if (truncated && !read.truncated && rows.length > 0) {
    const probe = readCsv(`${source}x`, { delimiter, limit: limit + 1 });
    if (probe.rows.length === rows.length) rows.pop();
  }
  const [header = [], ...body] = rows;
  return { header, rows: body, more: read.truncated || truncated };
}

export type DiffLine = "meta" | "hunk" | "added" | "removed" | "context";

export function diffLine(line: string): DiffLine {
  if (/^(?:\+\+\+|---|diff |index )/.test(line)) return "meta";
  if (line.startsWith("@@")) return "hunk";
  if (line.startsWith("+")) return "added";
  if (line.startsWith("-")) return "removed";
  return "context";
}

const SPACE = new Set([" ", "\t", "\n", "\r"]);

/**
 * Complete JSON re-indented with 2 spaces; null when the text isn't complete JSON. Every number,
 * string and escape stays as written (a parse and stringify would round big numbers and drop
 * repeated keys).
 */
export function reindentJson(text: string): string | null {
  try {
    JSON.parse(text);
  } catch {
    return null;
  }
  const out: string[] = [];
  let depth = 0;
  const breakLine = () => out.push(`\n${"  ".repeat(depth)}`);
  const n = text.length;
  let i = 0;
  while (i < n) {
    const c = text[i]!;
    if (SPACE.has(c)) {
      i++;
    } else if (c === '"') {
      let j = i + 1;
      while (j < n && text[j] !== '"') j += text[j] === "\\" ? 2 : 1;
      out.push(text.slice(i, j + 1));
      i = j + 1;
    } else if (c === "{" || c === "[") {
      let j = i + 1;
      while (j < n && SPACE.has(text[j]!)) j++;
      if (text[j] === (c === "{" ? "}" : "]")) {
        out.push(c === "{" ? "{}" : "[]");
        i = j + 1;
      } else {
        out.push(c);
        depth++;
        breakLine();
        i++;
      }
    } else if (c === "}" || c === "]") {
      depth--;
      breakLine();
      out.push(c);
      i++;
    } else if (c === ",") {
      out.push(",");
      breakLine();
      i++;
    } else if (c === ":") {
      out.push(": ");
      i++;
    } else {
      let j = i + 1;
      while (j < n && !SPACE.has(text[j]!) && !',:[]{}"'.includes(text[j]!)) j++;
      out.push(text.slice(i, j));
      i = j;
    }
  }
  return out.join("");
}

/** "{kind} · {size} · v{n} · {n} comments · {n} pages", the parts that exist. */
export function metaLine(parts: {
  label?: string | null;
  size?: string | null;
  version?: number | null;
  comments?: number | null;
  pages?: number | null;
}): string {
  return [
    parts.label,
    parts.size,
    parts.version && parts.version > 1 ? `v${parts.version}` : null,
    parts.comments ? countOf(parts.comments, "comment") : null,
    parts.pages ? countOf(parts.pages, "page") : null,
  ]
    .filter(Boolean)
    .join(" · ");
}

export const REASON_TEXTS: Record<string, string> = {
  binary: "This isn't text, so there's no preview.",
  empty: "This file is empty.",
  unavailable: "The preview isn't available right now.",
};
export const FAILED_TEXT = "The preview didn't load. Open it to read it.";
export const PDF_FAILED_TEXT = "Open it to read it.";
export const STILL_CUT_TEXT = "Showing the start. Open it for the rest.";
