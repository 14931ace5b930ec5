export { PollView, type PollViewProps } from "./PollView";
export { PollDialog } from "./lazy";
export type { PollDialogProps, PollDraftInput } from "./PollDialog";
