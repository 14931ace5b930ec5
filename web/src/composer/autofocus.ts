// When a composer may take the focus by itself: never away from a field the user is in, and
// never under something open on top.

export const BLOCKING_OPEN =
  ".pm-modal-scrim, .pm-search-scrim, .pm-popover, [aria-modal='true'], [role='dialog'], .pm-viewer";
export const COMPOSER_ROOT = ".pm-composer";

function isTextEntry(el: Element): boolean {
  if ((el as HTMLElement).isContentEditable) return true;
  if (el.closest("[contenteditable]:not([contenteditable='false'])")) return true;
  const tag = el.tagName;
  if (tag === "TEXTAREA" || tag === "SELECT") return true;
  if (tag !== "INPUT") return false;
  const type = ((el as HTMLInputElement).type || "text").toLowerCase();
  return ![
    "button",
    "checkbox",
    "radio",
    "range",
    "color",
    "file",
    "submit",
    "reset",
    "image",
  ].includes(type);
}

export interface AutofocusCheck {
  doc: Document;
  /** This composer's outer element. */
  root: Element;
  visible: boolean;
  editable: boolean;
  touchOnly: boolean;
}

export function mayAutofocus({ doc, root, visible, editable, touchOnly }: AutofocusCheck): boolean {
  if (!visible || !editable || touchOnly) return false;
  if (doc.querySelector(BLOCKING_OPEN)) return false;
  const active = doc.activeElement;
  if (!active || active === doc.body || active === doc.documentElement) return true;
  if (root.contains(active) || active.closest(COMPOSER_ROOT)) return true;
  return !isTextEntry(active);
}

export function isTouchOnly(win: Window): boolean {
  return typeof win.matchMedia === "function"
    ? win.matchMedia("(hover: none) and (pointer: coarse)").matches
    : false;
}

export function isShown(el: HTMLElement): boolean {
  return el.getClientRects().length > 0;
}
