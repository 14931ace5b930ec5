// Keeping Tab and Shift+Tab inside a modal panel.

const TABBABLE = [
  "a[href]",
  "button:not([disabled])",
  "input:not([disabled]):not([type='hidden'])",
  "select:not([disabled])",
  "textarea:not([disabled])",
  "[tabindex]:not([tabindex='-1'])",
].join(", ");

/** The elements inside `root` that Tab reaches, in document order. */
export function tabbables(root: HTMLElement): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(TABBABLE)].filter(
    (el) => !el.closest("[hidden], [inert]"),
  );
}

/**
 * Moves focus for a Tab key so it cycles inside `root`: from the last element to the first,
 * from the first (or the panel itself) back to the last. Returns whether it moved focus.
 */
export function cycleTab(root: HTMLElement, backwards: boolean): boolean {
  const list = tabbables(root);
  if (list.length === 0) {
    root.focus();
    return true;
  }
  const at = list.indexOf(root.ownerDocument.activeElement as HTMLElement);
  const first = list[0]!;
  const last = list[list.length - 1]!;
  if (backwards && at <= 0) {
    last.focus();
    return true;
  }
  if (!backwards && (at < 0 || at === list.length - 1)) {
    first.focus();
    return true;
  }
  return false;
}
