// Run cards, the "Done" receipt and what they plug into message rows.
export { RunCard, storeRunProps, type RunCardProps } from "./RunCard";
export {
  RunCardView,
  type RunActions,
  type RunAgentInfo,
  type RunCardViewProps,
  type RunComputerInfo,
  type RunDecisionSlots,
} from "./RunCardView";
export { DoneReceipt } from "./DoneReceipt";
export { useRunSlots, MessageRuns, ReplyReceipt } from "./slots";
export { useSecondTick, useOnScreen } from "./useSecondTick";
export { displayState, newestRunFor, type DisplayState, type RunPermission } from "./model";

export * from "./phrases";
export { sessionTarget } from "./session";
