// Plain text pasted into the composer that is Markdown becomes rich content.
import { renderBody } from "../../lib/markdown";

const MARKDOWN_SIGNS: readonly RegExp[] = [
  /\*\*[^*\n]+\*\*/, // bold
  /(?<![\p{L}\p{N}_])__[^_\n]+__(?![\p{L}\p{N}_])/u,
  /~~[^~\n]+~~/,
  /`[^`\n]+`/, // inline code
  /^ {0,3}(?:```|~~~)/m, // a fence
  /^ {0,3}(?:[-*+]|\d{1,9}[.)]) +\S/m, // a list item
  /^ {0,3}> /m,
  /\[[^\]\n]+\]\([^)\s]+\)/, // a link
];

// Only where the editor has headings; a message keeps "# words" as it is.
const HEADING_SIGN = /^#{1,4} +\S/m;

/** Whether pasted plain text carries Markdown worth rendering. */
export function looksLikeMarkdown(text: string, options: { headings?: boolean } = {}): boolean {
  if (options.headings && HEADING_SIGN.test(text)) return true;
  return MARKDOWN_SIGNS.some((sign) => sign.test(text));
}

/** HTML for the editor: links lose the target and class a page gave them. */
export function cleanHtml(html: string): string {
  if (!/<a\b/i.test(html)) return html;
  const template = document.createElement("template");
  template.innerHTML = html;
  for (const a of template.content.querySelectorAll("a")) {
    a.removeAttribute("target");
    a.removeAttribute("class");
  }
  return template.innerHTML;
}

/** Markdown as the HTML the editor parses: the message renderer's own output. */
export function markdownToHtml(text: string): string {
  return cleanHtml(renderBody(text));
}
