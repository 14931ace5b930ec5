// The renderer's own DOMPurify instance. Markup the renderer writes keeps its classes, data
// attributes and copy button; HTML the author wrote loses what could restyle the app, post a
// form, clash with the app's ids or pass for the app's own markup.
import createDOMPurify, { type DOMPurify } from "dompurify";
import { isLinkTarget } from "./links";

/** Author tags that are dropped: style sheets, forms and their controls. */
const AUTHOR_FORBIDDEN = [
  "style",
  "form",
  "select",
  "textarea",
  "option",
  "optgroup",
  "fieldset",
  "legend",
  "datalist",
  "output",
];
/** Controls the renderer writes itself (the copy button, task-list boxes) but authors may not. */
const OWN_ONLY = ["button", "input"];
const MEDIA = ["img", "picture", "video", "audio", "source", "iframe", "svg", "object", "embed"];

const AUTHOR_ATTRIBUTES = /^(?:style|id|name|data-.*)$/i;
/** Attributes that make an element a link. */
const LINK_ATTRIBUTES = ["href", "xlink:href"];
const APP_CLASS = /^(?:pm-|ws-|hljs)/;

let purifier: DOMPurify | null = null;
/** The attribute that marks the renderer's own elements during one sanitising pass. */
let currentMark: string | null = null;
const ownElements = new WeakSet<Element>();

function isElement(node: Node): node is Element {
  return node.nodeType === 1;
}

function stripAuthorAttributes(element: Element): void {
  for (const { name } of [...element.attributes]) {
    if (AUTHOR_ATTRIBUTES.test(name)) element.removeAttribute(name);
  }
  const classes = element.getAttribute("class");
  if (classes === null) return;
  const kept = classes.split(/\s+/).filter((c) => c && !APP_CLASS.test(c));
  if (kept.length) element.setAttribute("class", kept.join(" "));
  else element.removeAttribute("class");
}

function instance(): DOMPurify {
  if (purifier) return purifier;
  const p = createDOMPurify(window);
  p.addHook("uponSanitizeElement", (node, data) => {
    if (!isElement(node)) return;
    const own = currentMark !== null && node.hasAttribute(currentMark);
    if (own) ownElements.add(node);
    // The allow list is this call's own copy, so the choice holds for this element only.
    if (OWN_ONLY.includes(data.tagName)) data.allowedTags[data.tagName] = own;
  });
  p.addHook("beforeSanitizeAttributes", (node) => {
    if (!isElement(node)) return;
    if (currentMark !== null) node.removeAttribute(currentMark);
    if (!ownElements.has(node)) stripAuthorAttributes(node);
  });
  // A link to anything but a web or mail address ("//host", "\\host", a path) would resolve
  // against the program's own scheme: it stays as text, as a script address does.
  p.addHook("afterSanitizeAttributes", (node) => {
    if (!isElement(node)) return;
    for (const name of LINK_ATTRIBUTES) {
      const value = node.getAttribute(name);
      if (value !== null && !isLinkTarget(value)) node.removeAttribute(name);
    }
  });
  purifier = p;
  return p;
}

/** A fresh attribute name for one render; only the renderer's own elements carry it. */
export function newMark(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(12));
  return `data-pm${Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("")}`;
}

/** Sanitises rendered HTML in which the renderer's own elements carry `mark`. */
export function sanitize(html: string, mark: string, options: { media: boolean }): string {
  const p = instance();
  currentMark = mark;
  try {
    return p.sanitize(html, {
      FORBID_TAGS: options.media ? AUTHOR_FORBIDDEN : [...AUTHOR_FORBIDDEN, ...MEDIA],
    });
  } finally {
    currentMark = null;
  }
}
