// A task's sub-tasks: done or open at a click, opened on their title, and added by name.
import { useRef, useState } from "react";
import { errorText } from "../../lib/api";
import { useWorkspace } from "../../lib/live";
import { Avatar, Badge, Icon, personAvatar, useToast } from "../../ui";
import type { TodoRecord } from "../todos/parts";
import { agentOfTodo } from "../todos/client";
import { agentStateLabel, assigneesOf } from "../todos/rules";
import { useTodoActions } from "../todos/store";
import "./sections.css";

export const SUBTASK_TITLE_MAX = 500;
const AVATARS = 3;

export interface SubtasksProps {
  task: TodoRecord;
  subtasks: readonly TodoRecord[];
  canEdit: boolean;
  /** Loads the task's detail again. */
  reload(): Promise<void> | void;
  onOpenTask(id: string): void;
}

export function Subtasks({ task, subtasks, canEdit, reload, onOpenTask }: SubtasksProps) {
  const ws = useWorkspace();
  const store = useTodoActions();
  const toast = useToast();
  const field = useRef<HTMLInputElement>(null);
  const [text, setText] = useState("");
  const [adding, setAdding] = useState(false);

  if (task.parentId) return null;
  const open = task.status === "open";
  if (subtasks.length === 0 && !(canEdit && open)) return null;
  const done = subtasks.filter((s) => s.status === "done").length;

  const toggle = async (sub: TodoRecord) => {
    try {
      await store.update(sub.id, { status: sub.status === "done" ? "open" : "done" });
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
      return;
    }
    await reload();
  };

  const add = async () => {
    const title = text.trim();
    if (!title || adding) return;
    setAdding(true);
    setText("");
    try {
      store.upsert(await store.api.create({ title, parentId: task.id }));
      await reload();
    } catch (e) {
      // Nothing typed is lost: the text comes back for another try.
      setText((now) => now || text);
      toast(errorText(e), { tone: "danger" });
    } finally {
      setAdding(false);
      field.current?.focus();
    }
  };

  return (
    <section className="tp-subs" aria-label="Sub-tasks">
      <h3 className="tp-sec__title">
        Sub-tasks
        {subtasks.length > 0 && (
          <span className="tp-muted">
            {" "}
            · {done} of {subtasks.length} done
          </span>
        )}
      </h3>
      <ul className="tp-subs__list">
        {subtasks.map((sub) => {
          const isDone = sub.status === "done";
          const agentId = agentOfTodo(sub);
          const state = agentId ? agentStateLabel(sub) : null;
          return (
            <li key={sub.id} className="tp-subs__row" data-done={isDone || undefined}>
              <button
                type="button"
                className="tp-check"
                role="checkbox"
                aria-checked={isDone}
                aria-label={`${isDone ? "Reopen" : "Mark done"}: ${sub.title}`}
                disabled={sub.canEdit === false}
                onClick={() => void toggle(sub)}
              >
                {isDone && <Icon name="check" size={12} />}
              </button>
              <button type="button" className="tp-link" onClick={() => onOpenTask(sub.id)}>
                {sub.title}
              </button>
              {agentId ? (
                <Badge tone="agent">
                  ✦ {ws.displayName(agentId)}
                  {state && ` · ${state.label.toLowerCase()}`}
                </Badge>
              ) : (
                <span className="tp-subs__people">
                  {assigneesOf(sub)
                    .slice(0, AVATARS)
                    .map((id) => (
                      <Avatar key={id} {...personAvatar(ws.member(id))} size={20} />
                    ))}
                </span>
              )}
            </li>
          );
        })}
      </ul>
      {canEdit && open && (
        <input
          ref={field}
          type="text"
          className="pm-input"
          aria-label="Add a sub-task, then press Enter"
          placeholder="Add a sub-task, then press Enter"
          maxLength={SUBTASK_TITLE_MAX}
          value={text}
          onChange={(e) => setText(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter" && !e.nativeEvent.isComposing) {
              e.preventDefault();
              void add();
            }
          }}
        />
      )}
    </section>
  );
}
