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
  /** Whether this is the view's one open adder. */
  open: boolean;
  setAdderId(id: string | null): void;
  /** The closed button's text, or its name when `compact`. */
  label: string;
  /** What the new task lands with: a due date, a status or a stage. */
  fields?: Partial<NewTodo>;
  /** Resolves with the new task's id, or null when adding failed (its toast shown). */
  add(title: string, fields: Partial<NewTodo>): Promise<string | null>;
  /** "Add to project", offered where no project is targeted otherwise. */
  project?: ProjectChoice | null;
  placeholder?: string;
  /** The field's name, when it differs from its placeholder. */
  fieldLabel?: string;
  /** Only the plus shows while closed; the label names it. */
  compact?: boolean;
}

const NO_FIELDS: Partial<NewTodo> = {};

/** Leaving for a list box (a select's options) or inside the adder isn't leaving it. */
export function focusStaysNear(root: Element | null, next: Element | null): boolean {
  if (!next) return false;
  return !!root?.contains(next) || !!next.closest('[role="listbox"]');
}

export function Adder({
  id,
  open,
  setAdderId,
  label,
  fields = NO_FIELDS,
  add,
  project,
  placeholder = ADDER_PLACEHOLDER,
  fieldLabel,
  compact,
}: AdderProps) {
  const [text, setText] = useState("");
  const root = useRef<HTMLDivElement>(null);
  const field = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (!open) return;
    field.current?.focus();
    field.current?.scrollIntoView?.({ block: "nearest" });
  }, [open]);

  // Closed from elsewhere (another adder opened): nothing typed waits for the next time.
  if (!open && text) setText("");

  if (!open) {
    return (
      <button
        type="button"
        className="wk-adder__open"
        data-compact={compact || undefined}
        aria-label={compact ? label : undefined}
        title={compact ? label : undefined}
        onClick={() => setAdderId(id)}
      >
        <Icon name="plus" size={14} />
        {!compact && label}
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
    if (made === null) setText((now) => now || text);
    // Ready for the next one (a no-op when adding closed the adder).
    field.current?.focus();
  };
  const onBlur = (e: FocusEvent<HTMLDivElement>) => {
    if (text.trim()) return;
    if (focusStaysNear(root.current, e.relatedTarget as Element | null)) return;
    close();
  };

  return (
    <div className="wk-adder" ref={root} onBlur={onBlur} data-own-escape="">
      <input
        ref={field}
        className="pm-input wk-adder__field"
        aria-label={fieldLabel ?? placeholder}
        placeholder={placeholder}
        maxLength={ADDER_TITLE_MAX}
        value={text}
        onChange={(e) => setText(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === "Enter" && !e.nativeEvent.isComposing) {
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
