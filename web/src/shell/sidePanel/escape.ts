// Escape closes a side panel only when nothing above it takes the key: dialogs, the search,
// pop-overs, the kit's select menus and date pickers, and the panels' own menus.
const ESCAPE_OWNERS = [
  ".pm-modal-scrim",
  ".pm-search-scrim",
  ".pm-popover",
  "[aria-modal='true']",
  ".pm-select-menu",
  ".pm-date-pop",
  ".td-menu",
].join(", ");

export function escapeTakenAbove(doc: Document = document): boolean {
  return !!doc.querySelector(ESCAPE_OWNERS);
}
