// Importing a person's Claude Code and Codex sessions into their chat with an agent, and the
// request the agent page leaves for a chat to open it.
export { HistoryImportDialog, type HistoryImportDialogProps } from "./HistoryImportDialog";
export { requestChatImport, usePendingImport } from "./pending";
