// The budgets of a usage report: cards with meters, held requests and the editor.
import type { ReactNode } from "react";
import type { Budget, UsageScope } from "../client";

export interface BudgetsSectionProps {
  scope: UsageScope;
  agentId?: string | null;
  budgets: Budget[];
  /** Fetches the report again after a change. */
  onChanged: () => void;
}

export function BudgetsSection(_props: BudgetsSectionProps): ReactNode {
  return null;
}
