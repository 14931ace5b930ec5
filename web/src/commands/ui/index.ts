// The slash menu, hint line and outcome panel a composer hosts.
export {
  useSlashCommands,
  type SlashCommands,
  type SlashCommandsOptions,
} from "./useSlashCommands";
export { OutcomePanel, COPY_FAILED, type OutcomePanelProps } from "./OutcomePanel";
export { SlashMenu, HintLine, commandIcon, argsUsage } from "./SlashMenu";
export { menuKey, composing, type KeyLike, type MenuKey } from "./menuKeys";
export {
  watchRun,
  runEnd,
  runResultText,
  NOT_FINISHED,
  type RunSource,
  type RunEnd,
} from "./awaitRun";
