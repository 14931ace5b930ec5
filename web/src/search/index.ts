// The search dialog (Ctrl+K) and the header's search buttons.
export { searchSlots } from "./slots";
