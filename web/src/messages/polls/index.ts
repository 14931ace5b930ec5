export { PollView, type PollViewProps } from "./PollView";
export { PollDialog, type PollDialogProps, type PollDraftInput } from "./PollDialog";
