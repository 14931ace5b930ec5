export * from "./fields";
export { needsYou } from "./needs";
export { dueOf, isDueByToday, isOverdue, isDueTodayNotOverdue } from "./due";
export { agentStateLabel, runStateLabel, attemptRunWord } from "./labels";
export type { LabelTone, StateLabel } from "./labels";
export {
  datePhrase,
  whenPhrase,
  repetitionPhrase,
  duePresets,
  tomorrowAtNine,
  dateOnlyDue,
} from "./phrases";
export type { DuePreset } from "./phrases";
