// The to-do pieces other views reuse (the task pane above all). Loaded with those views, never
// on the first paint.
export { TodoCheckbox, checkboxLabel, doneToast } from "./Checkbox";
export { HandOffForm, type HandOffFormProps } from "./HandOffForm";
export { threadUnavailable } from "./handoff";
export { AgentCard, type AgentCardProps } from "./AgentCard";
export { PlanSplit, planReady } from "./PlanSplit";
export {
  EvidenceList,
  AttemptsList,
  WorkingCopies,
  GitHubSummary,
  UsageSummary,
  type GitHubSummaryProps,
  type WorkingCopiesProps,
} from "./Summaries";
export { Dependencies } from "./Dependencies";
export { activityLine, type ActivityLine, type LineNames } from "./activity";
export { LabelEditor, addLabel, LABEL_MAX } from "./LabelEditor";
export { DateField } from "./DateField";
export { NotifyBell } from "./Bell";
export { Md } from "./Markdown";
export type * from "./model";
export {
  BlockForm,
  BLOCK_NEEDS_MAX,
  BLOCK_NEEDS_MISSING,
  type Blocked,
  type BlockFormProps,
} from "./BlockForm";
export { useTodoDetail, type TodoDetailOptions, type TodoDetailValue } from "./useTodoDetail";
export { useTodoChange, useSnooze, SNOOZES, PRIORITIES, REPEATS } from "./useTodoChange";
export { TitleField, TITLE_MAX } from "./TitleField";
export { chooseRepeat, REPEAT_NEEDS_DUE, type RepeatChoice } from "./repeat";
export { RepeatFields, type RepeatFieldsProps } from "./RepeatFields";
