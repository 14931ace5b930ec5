// The search dialog (Ctrl+K) and the header's search buttons.
export { searchSlots } from "./slots";
export { SearchDialog, type SearchDialogProps, type SearchTarget } from "./SearchDialog";
export { goToResult, jumpTarget, directMessageWith, type ResultRoutes } from "./route";
