// An agent's proposal to split the to-do into sub-tasks: edit, discard or approve it.
import { useState } from "react";
import { errorText } from "../../../lib/api";
import { useWorkspace } from "../../../lib/live";
import { Button, IconButton, Select, TextArea, TextInput, useToast } from "../../../ui";
import type { TodoDetail } from "../client";
import type { PlanItem, TodoRecord } from "./model";
import { Md } from "./Markdown";
import { useTodos } from "../store";

export const planReady = (items: readonly PlanItem[]) =>
  items.length > 0 && items.every((i) => i.title.trim() && i.agentId);

export function planHeading(agentName: string | null, n: number): string {
  return `${agentName ?? "The agent"} proposes splitting it into ${n} sub-task${n === 1 ? "" : "s"}`;
}

export interface PlanSplitProps {
  todo: TodoRecord;
  agentName: string | null;
  onDetail(detail: TodoDetail): void;
}

/** Its list starts again from the server's whenever that changes: render it keyed by the plan. */
export function PlanSplit({ todo, agentName, onDetail }: PlanSplitProps) {
  const ws = useWorkspace();
  const store = useTodos();
  const toast = useToast();
  const plan = todo.plan!;
  const [items, setItems] = useState<PlanItem[]>(() =>
    plan.items.map((i) => ({ title: i.title, notes: i.notes ?? "", agentId: i.agentId ?? null })),
  );
  const [busy, setBusy] = useState(false);
  const agents = ws.agents.filter((a) => ws.canUseAgent(a.id));
  const set = (i: number, patch: Partial<PlanItem>) =>
    setItems((list) => list.map((item, j) => (j === i ? { ...item, ...patch } : item)));

  const run = async (action: () => Promise<TodoDetail>, said: string) => {
    setBusy(true);
    try {
      onDetail(await action());
      toast(said, { tone: "ok" });
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
    } finally {
      setBusy(false);
    }
  };
  const ready = planReady(items);

  return (
    <section className="td-plan">
      <h3 className="td-subhead">{planHeading(agentName, items.length)}</h3>
      {plan.note && <Md text={plan.note} />}
      <ol className="td-plan__items">
        {items.map((item, i) => (
          <li key={i} className="td-plan__item">
            <TextInput
              aria-label={`Sub-task ${i + 1} title`}
              maxLength={500}
              value={item.title}
              onChange={(e) => set(i, { title: e.target.value })}
            />
            <TextArea
              rows={2}
              aria-label={`Sub-task ${i + 1} notes`}
              placeholder="What it is, enough for the agent to do it"
              value={item.notes ?? ""}
              onChange={(e) => set(i, { notes: e.target.value })}
            />
            <Select
              aria-label={`Sub-task ${i + 1} agent`}
              placeholder="Pick an agent…"
              value={item.agentId ?? ""}
              onChange={(e) => set(i, { agentId: e.target.value || null })}
              options={agents.map((a) => ({ value: a.id, label: a.displayName }))}
            />
            <IconButton
              icon="x"
              size="sm"
              label="Remove this sub-task"
              onClick={() => setItems((list) => list.filter((_, j) => j !== i))}
            />
          </li>
        ))}
      </ol>
      <Button
        size="sm"
        variant="ghost"
        icon="plus"
        onClick={() => setItems((list) => [...list, { title: "", notes: "", agentId: null }])}
      >
        Add a sub-task
      </Button>
      {!ready && <p className="td-muted">Each sub-task needs a title and an agent.</p>}
      <div className="td-actions">
        <Button
          variant="ghost"
          disabled={busy}
          onClick={() => void run(() => store.api.discardPlan(todo.id), "Plan discarded")}
        >
          Discard
        </Button>
        <Button
          variant="primary"
          disabled={busy || !ready}
          onClick={() =>
            void run(
              () =>
                store.api.approvePlan(
                  todo.id,
                  items.map((i) => ({ ...i, title: i.title.trim() })),
                ),
              "Plan approved: the sub-tasks are on their way",
            )
          }
        >
          Approve plan
        </Button>
      </div>
    </section>
  );
}
