// The generated style sheet that draws custom emoji: a ":name:" span of a known name shows its
// picture; an unknown name keeps its text.
import type { CustomEmoji } from "../lib/api/customEmoji";
import { isCustomName } from "./codes";

export const STYLE_ELEMENT_ID = "pm-custom-emoji";

function hasControl(text: string): boolean {
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code < 0x20 || (code >= 0x7f && code <= 0x9f)) return true;
  }
  return false;
}
const WEB_ADDRESS = /^https?:\/\//i;

/** The address as it may stand in `url("…")`, or null when it must not be used. */
export function safeImageAddress(url: string): string | null {
  // Dropping quotes and backslashes alone would still let a newline end the rule.
  if (hasControl(url) || !WEB_ADDRESS.test(url)) return null;
  return url.replace(/["'\\]/g, "");
}

const BASE =
  "display:inline-block;width:var(--emoji-size,1.375em);height:var(--emoji-size,1.375em);" +
  "vertical-align:-0.3em;background-position:center;background-size:contain;" +
  "background-repeat:no-repeat;color:transparent;overflow:hidden;white-space:nowrap;" +
  "text-indent:2em";

/** The rules for the known custom emoji; "" when none can be drawn. */
export function buildCustomEmojiCss(
  list: readonly CustomEmoji[],
  escape: (text: string) => string = (text) => CSS.escape(text),
): string {
  const usable: { selector: string; address: string }[] = [];
  for (const custom of list) {
    if (!isCustomName(custom.name)) continue;
    const address = safeImageAddress(custom.url);
    if (address === null) continue;
    usable.push({ selector: `.pm-emoji-custom[data-emoji="${escape(custom.name)}"]`, address });
  }
  if (usable.length === 0) return "";
  const rules = [`${usable.map((u) => u.selector).join(",")}{${BASE}}`];
  for (const u of usable) rules.push(`${u.selector}{background-image:url("${u.address}")}`);
  return rules.join("\n");
}

/** Writes the rules into the head's `pm-custom-emoji` element, creating it when missing. */
export function applyCustomEmojiCss(css: string, doc: Document = document): void {
  // Looked up in the head only, so an element elsewhere with the same id is never touched.
  let element = doc.head.querySelector<HTMLStyleElement>(`style#${STYLE_ELEMENT_ID}`);
  if (!element) {
    element = doc.createElement("style");
    element.id = STYLE_ELEMENT_ID;
    doc.head.appendChild(element);
  }
  if (element.textContent !== css) element.textContent = css;
}
