// Message Markdown to sanitised HTML: marked with the workspace's inline syntax, tables in a
// scrolling wrapper, highlighted code blocks with a copy button, then the renderer's own
// sanitiser.
import { Marked, Renderer, type Tokens } from "marked";
import { INLINE_EXTENSIONS } from "./inline";
import { codeLanguage, guessLanguage, highlightAs, type CodeLanguage } from "./languages";
import { element, escapeHtml, openTag, render, resetRender } from "./markup";
import { newMark, sanitize } from "./sanitize";

function codeBlock({ text, lang }: Tokens.Code): string {
  const code = text.replace(/\n$/, "");
  const word = (lang ?? "").trim().split(/\s+/)[0] ?? "";
  let language: CodeLanguage | null;
  let html: string | null = null;
  if (word) {
    language = codeLanguage(word);
    if (language) html = highlightAs(code, language);
  } else {
    ({ language, html } = guessLanguage(code));
  }
  // highlight.js escapes the code, so every span in its output is its own.
  const body =
    html === null
      ? escapeHtml(code)
      : html.replaceAll('<span class="', `<span ${render.mark}="" class="`);
  const label = language?.label ?? (word || "Plain text");
  const copy = element(
    "button",
    { type: "button", class: "pm-codeblock__copy pm-msgcode__copy", "aria-label": "Copy code" },
    element("span", { class: "pm-codeblock__icon", "aria-hidden": "true" }, "") + "Copy",
  );
  const bar = element(
    "div",
    { class: "pm-codeblock__bar" },
    element("span", { class: "pm-msgcode__lang" }, escapeHtml(label)) + copy,
  );
  const pre = element(
    "pre",
    {},
    element("code", { class: word ? `hljs language-${word}` : "hljs" }, body),
  );
  return element(
    "div",
    { class: "pm-codeblock pm-msgcode", "data-language": language ? language.id : word },
    bar + pre,
  );
}

const marked = new Marked({
  gfm: true,
  breaks: true,
  // marked tries the extension added last first.
  extensions: [...INLINE_EXTENSIONS].reverse(),
  renderer: {
    code: codeBlock,
    table(token) {
      return element("div", { class: "pm-table-wrap" }, Renderer.prototype.table.call(this, token));
    },
    checkbox({ checked }) {
      return `${openTag("input", { checked: checked ? "" : null, disabled: "", type: "checkbox" })} `;
    },
  },
});

export interface BodyOptions {
  /** The rooms the server resolved the body's "#name" references to. */
  rooms?: readonly { id: string; name: string }[] | null;
  /** True when the server honoured an @room word in this message. */
  roomMention?: boolean;
}

function paragraphs(text: string): string {
  return `<p>${escapeHtml(text).replace(/\n/g, "<br>")}</p>`;
}

function renderMarkdown(text: string, options: BodyOptions, media: boolean): string {
  const mark = newMark();
  let html: string;
  try {
    render.mark = mark;
    render.rooms = new Map((options.rooms ?? []).map((r) => [r.name.toLowerCase(), r.id]));
    render.roomMention = options.roomMention === true;
    html = marked.parse(text, { async: false });
  } catch {
    // The text stays readable when a look-up fails half-way.
    html = paragraphs(text);
  } finally {
    resetRender();
  }
  return sanitize(html, mark, { media });
}

/** A message body as sanitised HTML. */
export function renderBody(text: string, options: BodyOptions = {}): string {
  return renderMarkdown(text, options, true);
}

/** Markdown without pictures, players or frames, for notes and file previews. */
export function renderWithoutMedia(text: string): string {
  return renderMarkdown(text, {}, false);
}
