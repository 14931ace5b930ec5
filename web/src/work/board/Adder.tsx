// The one open adder of a column or a day: a plus button closed, a title field open.
import { useEffect, useRef, useState } from "react";
import { Icon } from "../../ui";

export const TITLE_MAX = 500;

export interface AdderProps {
  /** "col:{key}" or "day:{YYYY-MM-DD}". */
  id: string;
  open: boolean;
  setAdderId(id: string | null): void;
  /** The closed button's text, or its name when `compact`. */
  label: string;
  placeholder?: string;
  /** The field's name, when it differs from its placeholder. */
  fieldLabel?: string;
  /** Only the plus shows while closed; the label names it. */
  compact?: boolean;
  /** Resolves true when added: the field empties; false gives the text back. */
  onAdd(title: string): Promise<boolean>;
}

export function Adder({
  id,
  open,
  setAdderId,
  label,
  placeholder = "Task title, then press Enter",
  fieldLabel,
  compact,
  onAdd,
}: AdderProps) {
  const [text, setText] = useState("");
  const box = useRef<HTMLDivElement>(null);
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
        className="pm-board__adder"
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
    const added = await onAdd(title);
    if (!added) setText((now) => now || text);
    field.current?.focus();
  };

  return (
    <div className="pm-board__adder-box" ref={box} data-own-escape="">
      <input
        ref={field}
        className="pm-board__adder-field"
        maxLength={TITLE_MAX}
        placeholder={placeholder}
        aria-label={fieldLabel ?? placeholder}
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
        onBlur={(e) => {
          const next = e.relatedTarget as HTMLElement | null;
          if (text.trim()) return;
          if (next && (box.current?.contains(next) || next.closest('[role="listbox"]'))) return;
          close();
        }}
      />
    </div>
  );
}
