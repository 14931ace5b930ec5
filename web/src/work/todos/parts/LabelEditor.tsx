// Labels as chips: Enter, a comma or leaving the field adds one; the same label in another case
// is already there.
import { useState } from "react";
import { IconButton } from "../../../ui";

export const LABEL_MAX = 32;

/** The labels with `text` added, or null when it is empty or already there (any case). */
export function addLabel(labels: readonly string[], text: string): string[] | null {
  const label = text.trim().slice(0, LABEL_MAX);
  if (!label) return null;
  if (labels.some((l) => l.toLowerCase() === label.toLowerCase())) return null;
  return [...labels, label];
}

export interface LabelEditorProps {
  labels: readonly string[];
  onChange(labels: string[]): void;
  disabled?: boolean;
}

export function LabelEditor({ labels, onChange, disabled }: LabelEditorProps) {
  const [text, setText] = useState("");
  const commit = () => {
    const next = addLabel(labels, text);
    setText("");
    if (next) onChange(next);
  };
  return (
    <div className="td-labels">
      {labels.map((label) => (
        <span key={label} className="td-chip td-chip--label">
          {label}
          {!disabled && (
            <IconButton
              icon="x"
              size="sm"
              label={`Remove label ${label}`}
              onClick={() => onChange(labels.filter((l) => l !== label))}
            />
          )}
        </span>
      ))}
      {!disabled && (
        <input
          className="td-labels__input"
          value={text}
          maxLength={LABEL_MAX}
          placeholder={labels.length ? "Add" : "Add a label"}
          aria-label="Add a label"
          onChange={(e) => {
            const value = e.target.value;
            if (value.includes(",")) {
              const next = addLabel(labels, value.replace(/,/g, ""));
              setText("");
              if (next) onChange(next);
            } else setText(value);
          }}
          onKeyDown={(e) => {
            if (e.key === "Enter") {
              e.preventDefault();
              commit();
            }
          }}
          onBlur={commit}
        />
      )}
    </div>
  );
}
