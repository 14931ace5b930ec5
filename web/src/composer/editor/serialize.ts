// The editor's document as the workspace's Markdown: what is sent, stored and rendered for
// every reader. Plain text is escaped so that it reads back as the same text.
import type { Mark, Node as PMNode } from "@tiptap/pm/model";

/** Outermost first. */
const MARK_ORDER = ["link", "bold", "italic", "strike", "underline"] as const;
type MarkName = (typeof MARK_ORDER)[number];

const OPEN: Record<MarkName, (mark: Mark) => string> = {
  link: () => "[",
  bold: () => "**",
  italic: () => "*",
  strike: () => "~~",
  underline: () => "<u>",
};
const CLOSE: Record<MarkName, (mark: Mark) => string> = {
  link: (mark) => `](${linkTarget(String(mark.attrs.href ?? ""))})`,
  bold: () => "**",
  italic: () => "*",
  strike: () => "~~",
  underline: () => "</u>",
};

function linkTarget(href: string): string {
  return href.replace(/ /g, "%20").replace(/\(/g, "%28").replace(/\)/g, "%29");
}

function sameMark(a: Mark, b: Mark): boolean {
  if (a.type.name !== b.type.name) return false;
  return a.type.name !== "link" || a.attrs.href === b.attrs.href;
}

// Written untouched: web addresses and e-mail addresses.
const UNTOUCHED =
  /(?<![a-z0-9])(?:https?:\/\/[^\s<>]+|www\.[^\s<>]+)|[a-z0-9._%+-]+@[a-z0-9-]+(?:\.[a-z0-9-]+)*\.[a-z]{2,}/gi;
const ALWAYS = /[\\`*~[\]<]/;
const ALNUM = /[\p{L}\p{N}]/u;
const ENTITY = /^&(?:#\d+|#x[0-9a-f]+|[a-z][a-z0-9]*);/i;

function escapeRun(text: string): string {
  let out = "";
  for (let i = 0; i < text.length; i += 1) {
    const c = text[i]!;
    if (ALWAYS.test(c)) out += `\\${c}`;
    else if (c === "_") {
      const between = ALNUM.test(text[i - 1] ?? "") && ALNUM.test(text[i + 1] ?? "");
      out += between ? c : "\\_";
    } else if (c === "&" && ENTITY.test(text.slice(i))) out += "\\&";
    else out += c;
  }
  return out;
}

function escapeInline(text: string): string {
  let out = "";
  let at = 0;
  for (const m of text.matchAll(UNTOUCHED)) {
    out += escapeRun(text.slice(at, m.index)) + m[0];
    at = m.index + m[0].length;
  }
  return out + escapeRun(text.slice(at));
}

/** What a line may not start with, or it would read as a heading, quote, list or underline. */
function escapeLineStart(line: string): string {
  if (/^#{1,6}(?:\s|$)/.test(line) || line.startsWith(">") || /^[-+](?:\s|$)/.test(line)) {
    return `\\${line}`;
  }
  if (/^(?:-+|=+)$/.test(line)) return `\\${line}`;
  const number = /^(\d+)([.)])(?=\s|$)/.exec(line);
  if (number) return `${number[1]}\\${line.slice(number[1]!.length)}`;
  return line;
}

function codeSpan(code: string): string {
  const longest = Math.max(0, ...[...code.matchAll(/`+/g)].map((m) => m[0].length));
  const fence = "`".repeat(longest + 1);
  const pad = code.startsWith("`") || code.endsWith("`") ? " " : "";
  return `${fence}${pad}${code}${pad}${fence}`;
}

function isBareLink(text: string, marks: readonly Mark[]): boolean {
  if (marks.length !== 1 || marks[0]!.type.name !== "link") return false;
  const href = String(marks[0]!.attrs.href ?? "");
  return ["", "mailto:", "https://", "http://"].some((prefix) => href === prefix + text);
}

/** Writes one textblock's inline content, keeping marks open across neighbouring pieces. */
class InlineWriter {
  private out = "";
  private open: Mark[] = [];
  private lineStart = true;

  private closeTo(depth: number): void {
    if (this.open.length <= depth) return;
    // Spaces at the end of a closing mark go after its delimiter.
    const trailing = /[ \t]*$/.exec(this.out)![0];
    this.out = this.out.slice(0, this.out.length - trailing.length);
    while (this.open.length > depth) {
      const mark = this.open.pop()!;
      this.out += CLOSE[mark.type.name as MarkName](mark);
    }
    this.out += trailing;
  }

  private openMarks(marks: readonly Mark[]): void {
    for (const mark of marks.slice(this.open.length)) {
      // "!" right before a link's "[" would make it a picture.
      if (mark.type.name === "link" && this.out.endsWith("!")) {
        this.out = `${this.out.slice(0, -1)}\\!`;
      }
      this.out += OPEN[mark.type.name as MarkName](mark);
      this.open.push(mark);
    }
  }

  /** How many of the open marks (outermost first) the wanted ones keep. */
  private shared(wanted: readonly Mark[]): number {
    let same = 0;
    while (
      same < this.open.length &&
      same < wanted.length &&
      sameMark(this.open[same]!, wanted[same]!)
    ) {
      same += 1;
    }
    return same;
  }

  private static ordered(marks: readonly Mark[]): Mark[] {
    return MARK_ORDER.flatMap((name) => marks.filter((m) => m.type.name === name));
  }

  /** Writes already final Markdown under these marks. */
  private write(raw: string, wanted: readonly Mark[]): void {
    this.closeTo(this.shared(wanted));
    this.openMarks(wanted);
    this.out += raw;
    this.lineStart = false;
  }

  text(text: string, marks: readonly Mark[], code: boolean): void {
    const lines = text.split("\n");
    lines.forEach((line, index) => {
      if (index > 0) this.hardBreak();
      this.line(line, marks, code);
    });
  }

  private line(text: string, marks: readonly Mark[], code: boolean): void {
    const body = this.lineStart ? text.replace(/^[ \t]+/, "") : text;
    if (!body) return;
    const wanted = InlineWriter.ordered(marks);
    if (!code && !body.trim()) {
      // White space alone opens nothing; it stays inside marks that are already open.
      let keep = 0;
      while (keep < this.open.length && wanted.some((m) => sameMark(m, this.open[keep]!))) {
        keep += 1;
      }
      this.closeTo(keep);
      this.out += body;
      return;
    }
    if (!code && isBareLink(body.trim(), marks)) {
      // The address itself: the renderer links it again.
      this.write(body, []);
      return;
    }
    const same = this.shared(wanted);
    let inner = body;
    if (wanted.length > same) {
      // Spaces before opening marks go before their delimiters.
      this.closeTo(same);
      const leading = /^[ \t]*/.exec(body)![0];
      this.out += leading;
      inner = body.slice(leading.length);
    }
    this.write(code ? codeSpan(inner) : this.escaped(inner), wanted);
  }

  private escaped(text: string): string {
    const escaped = escapeInline(text);
    return this.lineStart ? escapeLineStart(escaped) : escaped;
  }

  atom(text: string, marks: readonly Mark[]): void {
    this.write(text, InlineWriter.ordered(marks));
  }

  hardBreak(): void {
    this.closeTo(0);
    this.out += "\n";
    this.lineStart = true;
  }

  finish(): string {
    this.closeTo(0);
    return this.out;
  }
}

function inline(node: PMNode): string {
  const writer = new InlineWriter();
  node.forEach((child) => {
    const marks = child.marks.filter((m) => m.type.name !== "code");
    if (child.isText) {
      const code = child.marks.some((m) => m.type.name === "code");
      writer.text(child.text ?? "", marks, code);
    } else if (child.type.name === "hardBreak") {
      writer.hardBreak();
    } else if (child.type.name === "mention") {
      writer.atom(`@${String(child.attrs.handle)}`, marks);
    } else if (child.type.name === "roomMention") {
      writer.atom(`#${String(child.attrs.name)}`, marks);
    } else if (child.textContent) {
      writer.text(child.textContent, marks, false);
    }
  });
  return writer.finish();
}

function prefixLines(text: string, first: string, rest: string): string {
  return text
    .split("\n")
    .map((line, i) => {
      if (i === 0) return first + line;
      return line === "" ? "" : rest + line;
    })
    .join("\n");
}

function codeBlock(node: PMNode): string {
  const code = node.textContent.replace(/\n$/, "");
  const longest = Math.max(0, ...[...code.matchAll(/`+/g)].map((m) => m[0].length));
  const fence = "`".repeat(Math.max(3, longest + 1));
  const language = typeof node.attrs.language === "string" ? node.attrs.language : "";
  return `${fence}${language}\n${code}\n${fence}`;
}

function children(node: PMNode, separator: string): string {
  const parts: string[] = [];
  node.forEach((child) => {
    const text = block(child);
    if (text !== null) parts.push(text);
  });
  return parts.join(separator);
}

function block(node: PMNode): string | null {
  switch (node.type.name) {
    case "paragraph":
      return inline(node);
    case "heading": {
      const text = inline(node).replace(/\n/g, " ").trim();
      if (!text) return null;
      const level = Math.min(6, Math.max(1, Number(node.attrs.level) || 1));
      return `${"#".repeat(level)} ${text}`;
    }
    case "horizontalRule":
      return "---";
    case "blockquote":
      return children(node, "\n\n")
        .split("\n")
        .map((line) => (line === "" ? ">" : `> ${line}`))
        .join("\n");
    case "bulletList": {
      const items: string[] = [];
      node.forEach((item) => items.push(prefixLines(children(item, "\n"), "- ", "  ")));
      return items.join("\n");
    }
    case "orderedList": {
      const start = Number.isFinite(Number(node.attrs.start)) ? Number(node.attrs.start) : 1;
      const items: string[] = [];
      node.forEach((item, _offset, index) => {
        const marker = `${start + index}. `;
        items.push(prefixLines(children(item, "\n"), marker, " ".repeat(marker.length)));
      });
      return items.join("\n");
    }
    case "codeBlock":
      return codeBlock(node);
    default:
      return node.isTextblock ? inline(node) : children(node, "\n\n");
  }
}

/** The document as Markdown. */
export function toMarkdown(doc: PMNode): string {
  return children(doc, "\n\n").replace(/^\n+/, "").replace(/\s+$/, "");
}

/** Markdown escapes taken off again, for reading a command's words. */
export function unescapeMarkdown(text: string): string {
  return text.replace(/\\([\\`*~[\]<_&#>+=.)-])/g, "$1");
}
