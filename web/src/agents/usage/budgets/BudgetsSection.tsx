// The budgets of a usage report: the title, "Add a budget", the cards and the editor in place.
import { useId, useState } from "react";
import { useWorkspace } from "../../../lib/live";
import { Button } from "../../../ui";
import { useAction } from "../../useAction";
import { useUsageClient, type Budget, type UsageScope } from "../client";
import { BudgetCard } from "./BudgetCard";
import { BudgetEditor } from "./BudgetEditor";
import { emptyText, sectionTitle } from "./model";
import "./budgets.css";

export interface BudgetsSectionProps {
  scope: UsageScope;
  agentId?: string | null;
  budgets: Budget[];
  /** Fetches the report again after a change. */
  onChanged: () => void;
}

export function BudgetsSection({ scope, agentId = null, budgets, onChanged }: BudgetsSectionProps) {
  const ws = useWorkspace();
  const client = useUsageClient();
  const titleId = useId();
  // "new", a budget's id, or nothing.
  const [editing, setEditing] = useState<string | null>(null);
  // The budget being removed, by its id.
  const { busy: removing, run } = useAction();

  if (scope === "mine" && budgets.length === 0) return null;

  const canAdd =
    scope === "workspace"
      ? ws.me?.role === "owner"
      : scope === "agent" && !!agentId && ws.canManageAgent(agentId);
  const budgetScope: Budget["scope"] = scope === "agent" ? "agent" : "workspace";
  const agentName = agentId ? (ws.member(agentId)?.displayName ?? null) : null;
  const empty = emptyText(scope, agentName);

  const done = (saved: boolean) => {
    setEditing(null);
    if (saved) onChanged();
  };

  const remove = (b: Budget) =>
    run(
      b.id,
      () => client.removeBudget(b.id),
      () => {
        onChanged();
        return "Budget removed";
      },
    );

  return (
    <section className="pm-budgets" aria-labelledby={titleId}>
      <div className="pm-budgets__head">
        <h3 className="pm-budgets__title" id={titleId}>
          {sectionTitle(scope)}
        </h3>
        {canAdd && editing !== "new" && (
          <Button variant="secondary" size="sm" icon="plus" onClick={() => setEditing("new")}>
            Add a budget
          </Button>
        )}
      </div>
      {editing === "new" && <BudgetEditor scope={budgetScope} agentId={agentId} onDone={done} />}
      {budgets.length === 0 && editing !== "new" && empty && (
        <p className="pm-budgets__empty">{empty}</p>
      )}
      {budgets.map((b) =>
        editing === b.id ? (
          <BudgetEditor
            key={b.id}
            scope={b.scope}
            agentId={b.agentId ?? null}
            budget={b}
            onDone={done}
          />
        ) : (
          <BudgetCard
            key={b.id}
            budget={b}
            view={scope}
            agentId={agentId}
            onEdit={() => setEditing(b.id)}
            onRemove={() => void remove(b)}
            removing={removing === b.id}
          />
        ),
      )}
    </section>
  );
}
