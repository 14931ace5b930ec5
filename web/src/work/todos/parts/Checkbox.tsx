// The to-do's round checkbox: done and open through the store, with a toast that can undo it.
import { errorText } from "../../../lib/api";
import { Icon, useToast } from "../../../ui";
import type { TodoRecord } from "./model";
import { useTodoActions } from "../store";
import { isolated } from "../../../lib/bidi";

export function checkboxLabel(todo: TodoRecord): string {
  return todo.status === "done" ? `Mark “${todo.title}” not done` : `Mark “${todo.title}” done`;
}

export function doneToast(todo: TodoRecord): string {
  return todo.recurrence
    ? isolated`Done for now: “${todo.title}” comes round again`
    : `Done: ${todo.title}`;
}

export interface TodoCheckboxProps {
  todo: TodoRecord;
  disabled?: boolean;
}

export function TodoCheckbox({ todo, disabled }: TodoCheckboxProps) {
  const store = useTodoActions();
  const toast = useToast();
  const done = todo.status === "done";
  const set = async (status: "open" | "done") => {
    try {
      await store.update(todo.id, { status });
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
      return false;
    }
    return true;
  };
  const toggle = async () => {
    if (done) {
      await set("open");
      return;
    }
    if (await set("done"))
      toast(doneToast(todo), {
        tone: "ok",
        action: "Undo",
        onAction: () => void set("open"),
      });
  };
  return (
    <button
      type="button"
      role="checkbox"
      aria-checked={done}
      aria-label={checkboxLabel(todo)}
      className="td-check"
      data-done={done || undefined}
      disabled={disabled}
      onClick={(e) => {
        e.stopPropagation();
        void toggle();
      }}
    >
      {done && <Icon name="check" size={12} />}
    </button>
  );
}
