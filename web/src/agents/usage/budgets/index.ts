// The budgets of a usage report: cards with meters, held requests and the editor.
export { BudgetsSection, type BudgetsSectionProps } from "./BudgetsSection";
export { digitsAndDot, parseAmount, plainNumber } from "./model";
