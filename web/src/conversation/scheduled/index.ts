// Scheduled messages: the list store, the sidebar entry and the dialog.
export { useScheduled, type ScheduledList } from "./useScheduled";
export {
  ScheduledEntry,
  OPEN_SCHEDULED_EVENT,
  scheduledTitle,
  type ScheduledEntryProps,
} from "./ScheduledEntry";
export { ScheduledDialog, SCHEDULED_EMPTY, type ScheduledDialogProps } from "./ScheduledDialog";
export {
  applyScheduled,
  loadedScheduled,
  asScheduled,
  anyFailed,
  type ScheduledMessage,
} from "./list";
