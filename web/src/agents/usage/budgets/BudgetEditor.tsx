// Adding or changing a budget: what it covers, its measure, period, limit and what happens at it.
import { useId, useState, type FormEvent } from "react";
import { useWorkspace } from "../../../lib/live";
import { Button, Choices, Field, Select, TextInput } from "../../../ui";
import { useAction } from "../../useAction";
import { useUsageClient, type Budget } from "../client";
import {
  checkDraft,
  digitsAndDot,
  draftFields,
  draftOf,
  limitHint,
  newDraft,
  PAUSE_DETAIL,
  warnDetail,
  type BudgetDraft,
} from "./model";
import { isolated } from "../../../lib/bidi";

export interface BudgetEditorProps {
  scope: Budget["scope"];
  agentId: string | null;
  /** The budget being changed; a new one when absent. */
  budget?: Budget;
  onDone: (saved: boolean) => void;
}

const METRICS = [
  { id: "usd", label: "Dollars" },
  { id: "runs", label: "Runs" },
  { id: "minutes", label: "Minutes" },
];

const PERIODS = [
  { id: "day", label: "Day" },
  { id: "week", label: "Week" },
  { id: "month", label: "Month" },
];

export function BudgetEditor({ scope, agentId, budget, onDone }: BudgetEditorProps) {
  const ws = useWorkspace();
  const client = useUsageClient();
  const [draft, setDraft] = useState<BudgetDraft>(() => (budget ? draftOf(budget) : newDraft()));
  const { busy, run } = useAction();
  const saving = busy !== null;
  const whoseId = useId();
  const errors = checkDraft(draft);
  const valid = !errors.limit && !errors.member;
  const set = (patch: Partial<BudgetDraft>) => setDraft((d) => ({ ...d, ...patch }));

  const agentName = agentId ? ws.displayName(agentId) : "it";
  const covers = [
    {
      id: "all",
      label:
        scope === "agent"
          ? isolated`Everything ${agentName} runs, whoever asks`
          : "Every run in the workspace",
    },
    { id: "each", label: "Each person's own requests, the same for everyone" },
    { id: "member", label: "One person's requests" },
  ];

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    if (!valid || saving) return;
    const fields = draftFields(draft, scope, agentId);
    await run(
      "save",
      async () => {
        if (budget) await client.updateBudget(budget.id, fields);
        else await client.addBudget(fields);
      },
      () => {
        onDone(true);
        return budget ? "Budget saved" : "Budget added";
      },
    );
  };

  return (
    <form
      className="pm-budget-editor"
      aria-label={budget ? "Change this budget" : "Add a budget"}
      onSubmit={(e) => void submit(e)}
    >
      <Choices
        legend="It covers"
        options={covers}
        value={draft.appliesTo}
        onChange={(id) => set({ appliesTo: id as Budget["appliesTo"] })}
      />
      {draft.appliesTo === "member" && (
        <div className="pm-field">
          <span className="pm-field__label" id={whoseId}>
            Whose
          </span>
          <Select
            aria-labelledby={whoseId}
            placeholder="Pick someone"
            options={ws.people.map((p) => ({ value: p.id, label: p.displayName }))}
            value={draft.memberId ?? undefined}
            onChange={(e) => set({ memberId: e.target.value || null })}
          />
        </div>
      )}
      <div className="pm-budget-editor__pair">
        <Choices
          legend="Measured in"
          className="pm-budget-editor__inline"
          options={METRICS}
          value={draft.metric}
          onChange={(id) => set({ metric: id as BudgetDraft["metric"] })}
        />
        <Choices
          legend="Every"
          className="pm-budget-editor__inline"
          options={PERIODS}
          value={draft.period}
          onChange={(id) => set({ period: id as BudgetDraft["period"] })}
        />
      </div>
      <Field label="Limit" hint={limitHint(draft.period)} error={errors.limit}>
        <span className="pm-budget-editor__limit">
          {draft.metric === "usd" && <span aria-hidden="true">$</span>}
          <TextInput
            inputMode="decimal"
            value={draft.limit}
            invalid={!!errors.limit}
            onChange={(e) => set({ limit: digitsAndDot(e.target.value) })}
          />
          {draft.metric !== "usd" && <span aria-hidden="true">{draft.metric}</span>}
        </span>
      </Field>
      <Choices
        legend="Once it's used up"
        options={[
          { id: "warn", label: "Warn only", detail: warnDetail(scope) },
          { id: "pause", label: "Pause new runs", detail: PAUSE_DETAIL },
        ]}
        value={draft.onExceed}
        onChange={(id) => set({ onExceed: id as Budget["onExceed"] })}
      />
      <div className="pm-budget-editor__actions">
        <Button type="submit" disabled={!valid || saving}>
          {saving ? "Saving…" : budget ? "Save" : "Add budget"}
        </Button>
        <Button variant="ghost" onClick={() => onDone(false)} disabled={saving}>
          Cancel
        </Button>
      </div>
    </form>
  );
}
