// A page's Markdown as the editor sees it: whether the rich editor can hold it without losing
// anything, and the rich editor's output with page links written the way pages write them.
import { fencedRuns } from "../../lib/markdown/fences";

// A backslash pair is one escaped character; otherwise a run of backquotes opens a code span
// that the next run of the same length closes.
const ESCAPE_OR_CODE = /\\[\s\S]|(?<!`)(`+)(?!`)[\s\S]*?(?<!`)\1(?!`)/g;

export type Rewrite = (part: string) => string;

/** The text with fenced blocks and code spans passed through `code`, the rest through `text`. */
export function rewrite(markdown: string, text: Rewrite, code: Rewrite): string {
  return fencedRuns(markdown)
    .map((run) => {
      if (run.code) return code(run.text);
      let out = "";
      let at = 0;
      for (const m of run.text.matchAll(ESCAPE_OR_CODE)) {
        if (m[1] === undefined) continue;
        out += text(run.text.slice(at, m.index)) + code(m[0]);
        at = m.index + m[0].length;
      }
      return out + text(run.text.slice(at));
    })
    .join("\n");
}

// Block quotes and list items may hold any of the blocks below.
const CONTAINERS = String.raw`^(?:[ \t]*(?:>|[-*+](?=[ \t])|\d{1,9}[.)](?=[ \t])))*[ \t]*`;

const ONLY_MARKDOWN_KEEPS: readonly RegExp[] = [
  /!\[[^\]\n]*\][([]/, // an image
  new RegExp(`${CONTAINERS}(?:[-*+]|\\d{1,9}[.)])[ \\t]+\\[[ xX]\\](?:[ \\t]|$)`, "m"),
  new RegExp(`${CONTAINERS}#{5,6}(?:[ \\t]|$)`, "m"),
  new RegExp(`${CONTAINERS}\\[\\^[^\\]\\n]+\\]:`, "m"), // a footnote definition
  /<!--/,
];

const TAG = /<\/?([a-z][a-z0-9-]*)(?:[\s/][^>]*)?>/gi;
const UNDERLINE = /^<\/?u>$/i;
const TABLE_RULE = /^(?:[ \t]*>)*[ \t]*\|?[ \t]*:?-+:?[ \t]*(?:\|[ \t]*:?-+:?[ \t]*)*\|?[ \t]*$/;

function hasTable(lines: readonly string[]): boolean {
  return lines.some((line, i) => {
    const rule = lines[i + 1];
    return (
      line.includes("|") &&
      rule !== undefined &&
      rule.includes("|") &&
      TABLE_RULE.test(rule) &&
      (rule.match(/-/g)?.length ?? 0) >= 3
    );
  });
}

/**
 * Whether the rich editor keeps everything in the text: not when, outside code, it has a table,
 * an image, HTML other than underline, a task-list item, a heading of level 5 or 6, or a
 * footnote.
 */
export function richTextAllowed(markdown: string): boolean {
  // Escaped characters are text, so "\<b>" or "\##### x" never count.
  const text = rewrite(
    markdown,
    (part) => part.replace(/\\[\s\S]/g, "  "),
    () => " ",
  );
  if (ONLY_MARKDOWN_KEEPS.some((sign) => sign.test(text))) return false;
  for (const tag of text.matchAll(TAG)) {
    if (!UNDERLINE.test(tag[0])) return false;
  }
  return !hasTable(text.split("\n"));
}

// "\[\[target|label\]\]" as the serialiser escapes it; no "]" or line break inside.
const ESCAPED_PAGE_LINK = /\\\[\\\[((?:\\[^\]\n]|[^\\\]\n])+?)\\\]\\\]/g;

function restoreLinks(text: string): string {
  return text.replace(ESCAPED_PAGE_LINK, (_, inner: string) => {
    const unbarred = inner.replace(/\\([\s\S])/g, (pair, c: string) => (c === "|" ? c : pair));
    return `[[${unbarred}]]`;
  });
}

/** The serialiser's Markdown with escaped page links, outside code, written as page links. */
export function restorePageLinks(markdown: string): string {
  return rewrite(markdown, restoreLinks, (code) => code);
}
