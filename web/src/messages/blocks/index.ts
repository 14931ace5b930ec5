export {
  BlocksView,
  ReadOnlyBlocks,
  PrivateAnswerView,
  FormDialog,
  type BlocksViewProps,
  type FormDialogProps,
} from "./BlocksView";
export { GithubIdentityPrompt } from "./GithubIdentityPrompt";
