// What a person decides about a run: the budget hold, permission requests and recovery.
export { BudgetHoldCard, type BudgetHoldCardProps } from "./BudgetHoldCard";
export {
  PermissionCard,
  PermissionWaitingLine,
  type PermissionCardProps,
  type PermissionWaitingLineProps,
} from "./PermissionCard";
export { RecoveryCard, type RecoveryCardProps } from "./RecoveryCard";
export { registerDecisionRows } from "./rows";
export { budgetHoldOf, type BudgetHold, type PermissionDetails } from "./texts";
