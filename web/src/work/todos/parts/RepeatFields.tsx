// How a to-do repeats: the choice, the weekdays of a weekly one and, with an agent, what
// happens when it comes round. Both panes show these; what goes between is theirs.
import type { ReactNode } from "react";
import { WEEKDAYS } from "../../../lib/dates";
import { useWorkspace } from "../../../lib/live";
import { Field, Select, useToast } from "../../../ui";
import type { TodoRecord } from "./model";
import { chooseRepeat, toggleWeekday, type RepeatChoice } from "./repeat";
import { REPEATS, useTodoChange } from "./useTodoChange";

export interface RepeatFieldsProps {
  todo: TodoRecord;
  disabled?: boolean;
  /** Shown under the weekdays while it repeats. */
  note?: ReactNode;
}

export function RepeatFields({ todo, disabled, note }: RepeatFieldsProps) {
  const ws = useWorkspace();
  const toast = useToast();
  const change = useTodoChange(todo.id);
  const rec = todo.recurrence ?? null;
  const agentId = todo.agent?.memberId ?? null;
  const repeat = (choice: RepeatChoice) => {
    const result = chooseRepeat(todo, choice);
    if ("error" in result) toast(result.error, { tone: "danger" });
    else void change({ recurrence: result.recurrence });
  };
  return (
    <>
      <Field label="Repeat">
        <Select
          aria-label="Repeat"
          value={rec ? rec.freq : "none"}
          disabled={disabled}
          onChange={(e) => repeat(e.target.value as RepeatChoice)}
          options={REPEATS}
        />
      </Field>
      {rec?.freq === "weekly" && (
        <div className="td-weekdays" role="group" aria-label="Days">
          {WEEKDAYS.map((name, day) => (
            <button
              key={name}
              type="button"
              className="td-filter"
              aria-label={name}
              aria-pressed={!!rec.weekdays?.includes(day)}
              disabled={disabled}
              onClick={() =>
                void change({
                  recurrence: { freq: "weekly", weekdays: toggleWeekday(rec.weekdays ?? [], day) },
                })
              }
            >
              {name.slice(0, 2)}
            </button>
          ))}
        </div>
      )}
      {rec && note}
      {rec && agentId && (
        <Field label="When it comes round">
          <Select
            aria-label="When it comes round"
            value={todo.autoStart ? "start" : "remind"}
            disabled={disabled}
            onChange={(e) => void change({ autoStart: e.target.value === "start" })}
            options={[
              { value: "remind", label: "Remind me, and I start it" },
              { value: "start", label: `Start ${ws.displayName(agentId)} automatically` },
            ]}
          />
        </Field>
      )}
    </>
  );
}
