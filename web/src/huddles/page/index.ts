export { HuddlesPage, type HuddlesPageProps } from "./HuddlesPage";
export { StartDialog, type StartDialogProps } from "./StartDialog";
