// One budget: what it limits, what it covers, its meter (or each person's) and held requests.
import { formatResetTime, formatUsedOfLimit } from "../../../lib/format";
import { useWorkspace } from "../../../lib/live";
import { Badge, Button, ConfirmButton } from "../../../ui";
import type { Budget, UsageScope } from "../client";
import {
  budgetTitle,
  coversText,
  eachSummary,
  heldText,
  meterPercent,
  peopleShown,
  stateLabel,
  usedLine,
} from "./model";

export interface BudgetCardProps {
  budget: Budget;
  view: UsageScope;
  /** The agent whose settings show it, in the agent view. */
  agentId?: string | null;
  onEdit: () => void;
  onRemove: () => void;
  removing?: boolean;
}

export function BudgetMeter({
  used,
  limit,
  state,
  label,
}: {
  used: number;
  limit: number;
  state: Budget["state"];
  label: string;
}) {
  return (
    <div
      className="pm-budget-meter"
      role="meter"
      aria-label={label}
      aria-valuemin={0}
      aria-valuemax={limit}
      aria-valuenow={Math.min(Math.max(used, 0), limit)}
      data-state={state}
    >
      <span style={{ width: `${meterPercent(used, limit)}%` }} />
    </div>
  );
}

export function BudgetCard({
  budget: b,
  view,
  agentId,
  onEdit,
  onRemove,
  removing,
}: BudgetCardProps) {
  const ws = useWorkspace();
  const title = budgetTitle(b);
  const agentOf = view === "mine" ? b.agentId : (agentId ?? b.agentId);
  const covers = coversText(b, {
    view,
    agentName: agentOf ? ws.displayName(agentOf) : null,
    personName: ws.displayName(b.memberId),
  });
  const reset = formatResetTime(b.resetsAt);
  const perPerson = b.appliesTo === "each" && view !== "mine";
  const held = heldText(b.held ?? 0, !!b.canManage);

  return (
    <article className="pm-budget" aria-label={title} data-state={b.state}>
      <div className="pm-budget__head">
        <h4 className="pm-budget__title">{title}</h4>
        <Badge tone={b.onExceed === "pause" ? "warning" : "neutral"}>
          {b.onExceed === "pause" ? "Pauses new runs" : "Warns only"}
        </Badge>
      </div>
      <p className="pm-budget__covers">{covers}</p>
      {perPerson ? (
        <PeopleRows budget={b} reset={reset} />
      ) : (
        <div className="pm-budget__usage">
          <BudgetMeter used={b.used} limit={b.limit} state={b.state} label={title} />
          <p className="pm-budget__facts">
            <span className="pm-budget__state" data-state={b.state}>
              {stateLabel(b.state)}
            </span>
            <span>{usedLine(b)}</span>
            <span>{`Starts again ${reset}`}</span>
          </p>
        </div>
      )}
      {held && <p className="pm-budget__held">{held}</p>}
      {b.canManage && (
        <div className="pm-budget__actions">
          <Button variant="secondary" size="sm" onClick={onEdit}>
            Change this budget
          </Button>
          <ConfirmButton confirmLabel="Remove it" onConfirm={onRemove} disabled={removing}>
            Remove
          </ConfirmButton>
        </div>
      )}
    </article>
  );
}

function PeopleRows({ budget: b, reset }: { budget: Budget; reset: string }) {
  const ws = useWorkspace();
  const { shown, more } = peopleShown(b.people);
  return (
    <div className="pm-budget__people">
      {shown.length > 0 && (
        <ul className="pm-budget__people-list">
          {shown.map((p) => {
            const name = ws.displayName(p.memberId);
            return (
              <li key={p.memberId} className="pm-budget__person">
                <span className="pm-budget__person-name">{name}</span>
                <BudgetMeter used={p.used} limit={b.limit} state={p.state} label={name} />
                <span className="pm-budget__state" data-state={p.state}>
                  {stateLabel(p.state)}
                </span>
                <span className="pm-budget__amount">
                  {formatUsedOfLimit(b.metric, p.used, b.limit)}
                </span>
              </li>
            );
          })}
        </ul>
      )}
      <p className="pm-budget__facts">{`${eachSummary(b, more)} Starts again ${reset}.`}</p>
    </div>
  );
}
