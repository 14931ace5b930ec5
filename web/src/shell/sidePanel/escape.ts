// Escape closes a side panel only when nothing above it takes the key: dialogs, the search,
// pop-overs, the kit's select menus and date pickers, the panels' own menus, and anything open that
// marks itself as taking the key (an editor, a form, a menu).
const ESCAPE_OWNERS = [
  ".pm-modal-scrim",
  ".pm-search-scrim",
  ".pm-popover",
  "[aria-modal='true']",
  ".pm-select-menu",
  ".pm-date-pop",
  ".td-menu",
  "[data-takes-escape]",
].join(", ");

/** `own`: the caller's own dialog, which never takes the key from itself. */
export function escapeTakenAbove(doc: Document = document, own?: Element | null): boolean {
  if (!own) return !!doc.querySelector(ESCAPE_OWNERS);
  return [...doc.querySelectorAll(ESCAPE_OWNERS)].some((el) => el !== own);
}
