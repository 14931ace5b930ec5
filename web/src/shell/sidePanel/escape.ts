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

export function escapeTakenAbove(doc: Document = document): boolean {
  return !!doc.querySelector(ESCAPE_OWNERS);
}
