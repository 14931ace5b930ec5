// The inline task adder of list sections, board columns and calendar days. One is open in the
// view at a time; the view holds which.
import { useEffect, useRef, useState, type FocusEvent } from "react";
import { Icon, Select } from "../../ui";
import type { NewTodo } from "../todos/client";

export const ADDER_TITLE_MAX = 500;
export const ADDER_PLACEHOLDER = "Task title, then press Enter";

export interface ProjectChoice {
  options: readonly { value: string; label: string }[];
  value: string;
  onChange(projectId: string): void;
}

export interface AdderProps {
  /** "sec:{key}", "col:{key}" or "day:{YYYY-MM-DD}". */
  id: string;
  label: string;
  fields: Partial<NewTodo>;
  adderId: string | null;
  setAdderId(id: string | null): void;
  /** Resolves with the new task's id, or null when adding failed (its toast shown). */
  add(title: string, fields: Partial<NewTodo>): Promise<string | null>;
  /** "Add to project", offered where no project is targeted otherwise. */
  project?: ProjectChoice | null;
}

/** Leaving for a list box (a select's options) or inside the adder isn't leaving it. */
export function focusStaysNear(root: Element | null, next: Element | null): boolean {
  if (!next) return false;
  return !!root?.contains(next) || !!next.closest('[role="listbox"]');
}

export function Adder({ id, label, fields, adderId, setAdderId, add, project }: AdderProps) {
  const open = adderId === id;
  const [text, setText] = useState("");
  const root = useRef<HTMLDivElement>(null);
  const field = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (!open) return;
    field.current?.focus();
    field.current?.scrollIntoView?.({ block: "nearest" });
  }, [open]);

  if (!open) {
    return (
      <button type="button" className="wk-adder__open" onClick={() => setAdderId(id)}>
        <Icon name="plus" size={14} />
        {label}
      </button>
    );
  }

  const close = () => {
    setText("");
    setAdderId(null);
  };
  const submit = async () => {
    const title = text.trim();
    if (!title) {
      close();
      return;
    }
    setText("");
    const made = await add(title, fields);
    // The typed text comes back so nothing is lost.
    if (made === null) setText((now) => now || title);
  };
  const onBlur = (e: FocusEvent<HTMLDivElement>) => {
    if (text.trim()) return;
    if (focusStaysNear(root.current, e.relatedTarget as Element | null)) return;
    close();
  };

  return (
    <div className="wk-adder" ref={root} onBlur={onBlur}>
      <input
        ref={field}
        className="pm-input wk-adder__field"
        aria-label={label}
        placeholder={ADDER_PLACEHOLDER}
        maxLength={ADDER_TITLE_MAX}
        value={text}
        onChange={(e) => setText(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === "Enter") {
            e.preventDefault();
            void submit();
          } else if (e.key === "Escape") {
            e.preventDefault();
            e.stopPropagation();
            close();
          }
        }}
      />
      {project && project.options.length > 0 && (
        <Select
          aria-label="Add to project"
          className="wk-adder__project"
          value={project.value}
          options={project.options}
          onChange={(e) => project.onChange(e.target.value)}
        />
      )}
    </div>
  );
}
