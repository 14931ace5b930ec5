// The card of a run held by a used-up budget: who may raise it raises it or lets this one
// through; everyone else can only cancel.
import { useId, useState, type FormEvent } from "react";
import { formatBudgetAmount, periodPer } from "../../../lib/format";
import { firstName, useWorkspace, type Run } from "../../../lib/live";
import { Button, Icon, TextInput } from "../../../ui";
import { useUsageClient } from "../../usage/client";
import { useAction } from "../../useAction";
import {
  agentLabel,
  budgetHoldOf,
  budgetHoldText,
  checkRaise,
  limitChars,
  raiseStart,
  type BudgetHold,
} from "./texts";
import "./decisions.css";

export interface BudgetHoldCardProps {
  run: Run;
}

export function BudgetHoldCard({ run }: BudgetHoldCardProps) {
  const ws = useWorkspace();
  const usage = useUsageClient();
  const [raising, setRaising] = useState(false);
  const { busy, run: send } = useAction();
  const hold = budgetHoldOf(run);
  if (!hold) return null;

  const agentMember = ws.member(run.agentMemberId);
  const agent = agentLabel(agentMember);
  const owner = agentMember?.agent?.ownerMemberId;
  const mayRaise =
    hold.scope === "agent" ? ws.canManageAgent(run.agentMemberId) : ws.me?.role === "owner";
  const text = budgetHoldText(hold, {
    agent,
    viewerId: ws.me?.id ?? "",
    personFirstName: firstName(ws.member(hold.memberId)?.displayName),
    ownerFirstName: owner && ws.member(owner) ? firstName(ws.displayName(owner)) : null,
    mayRaise,
  });

  return (
    <article className="pm-decision pm-decision--budget" aria-label="Budget reached">
      <header className="pm-decision__head">
        <Icon name="gauge" size={16} />
        <span className="pm-decision__title">Budget reached</span>
      </header>
      <p className="pm-decision__text">{text}</p>
      {raising && mayRaise ? (
        <RaiseForm
          hold={hold}
          onCancel={() => setRaising(false)}
          onRaised={() => setRaising(false)}
          raise={(limit) => usage.updateBudget(hold.budgetId, { limit })}
        />
      ) : (
        <div className="pm-decision__actions">
          {mayRaise ? (
            <>
              <Button
                variant="secondary"
                size="sm"
                disabled={!!busy}
                onClick={() => setRaising(true)}
              >
                Raise it
              </Button>
              <Button
                variant="agent"
                size="sm"
                disabled={!!busy}
                onClick={() =>
                  void send("once", () => usage.letThrough(run.id), "Running it this once")
                }
              >
                Run once anyway
              </Button>
            </>
          ) : (
            <Button
              variant="secondary"
              size="sm"
              icon="x"
              disabled={!!busy}
              onClick={() => void send("cancel", () => ws.api.cancelRun(run.id, {}))}
            >
              Cancel
            </Button>
          )}
        </div>
      )}
    </article>
  );
}

interface RaiseFormProps {
  hold: BudgetHold;
  raise: (limit: number) => Promise<unknown>;
  onRaised: () => void;
  onCancel: () => void;
}

function RaiseForm({ hold, raise, onRaised, onCancel }: RaiseFormProps) {
  const id = useId();
  const [text, setText] = useState(() => raiseStart(hold.metric, hold.limit));
  const { busy, run } = useAction();
  const sending = busy !== null;
  const check = checkRaise(text, hold.metric, hold.limit);

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    if (!check.ok || sending) return;
    const limit = check.limit;
    await run(
      "raise",
      () => raise(limit),
      () => {
        onRaised();
        return `Raised to ${formatBudgetAmount(hold.metric, limit)}`;
      },
    );
  };

  const why = check.ok ? null : check.why;
  return (
    <form className="pm-decision__raise" onSubmit={(e) => void submit(e)}>
      <label className="pm-decision__raise-label" htmlFor={id}>
        New limit
      </label>
      <span className="pm-decision__raise-field">
        {hold.metric === "usd" && <span aria-hidden="true">$</span>}
        <TextInput
          id={id}
          inputMode="decimal"
          value={text}
          invalid={!!why}
          aria-describedby={why ? `${id}-why` : undefined}
          onChange={(e) => setText(limitChars(e.target.value))}
        />
        {hold.metric !== "usd" && <span>{hold.metric === "runs" ? "runs" : "minutes"}</span>}
        <span>{periodPer(hold.period)}</span>
      </span>
      {why && (
        <span id={`${id}-why`} className="pm-decision__raise-why">
          {why}
        </span>
      )}
      <span className="pm-decision__actions">
        <Button variant="secondary" size="sm" disabled={sending} onClick={onCancel}>
          Cancel
        </Button>
        <Button type="submit" variant="agent" size="sm" disabled={!check.ok || sending}>
          Raise
        </Button>
      </span>
    </form>
  );
}
