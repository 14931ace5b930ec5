// A to-do's title: one row, Enter leaves the field, leaving saves a changed, non-empty title.
import { useEffect, useRef, useState } from "react";
import type { TodoRecord } from "./model";

export const TITLE_MAX = 500;

export interface TitleFieldProps {
  todo: TodoRecord;
  onSave(title: string): void;
  readOnly?: boolean;
  className?: string;
}

export function TitleField({ todo, onSave, readOnly, className }: TitleFieldProps) {
  const [text, setText] = useState(todo.title);
  // The server's title wins when it changes while the field isn't being edited.
  const focused = useRef(false);
  useEffect(() => {
    if (!focused.current) setText(todo.title);
  }, [todo.id, todo.title]);
  return (
    <textarea
      className={className ?? "td-pane__title-input"}
      aria-label="Title"
      rows={1}
      maxLength={TITLE_MAX}
      readOnly={readOnly}
      value={text}
      onFocus={() => (focused.current = true)}
      onChange={(e) => setText(e.target.value)}
      onKeyDown={(e) => {
        if (e.key === "Enter") {
          e.preventDefault();
          e.currentTarget.blur();
        }
      }}
      onBlur={() => {
        focused.current = false;
        const title = text.trim();
        if (!readOnly && title && title !== todo.title) onSave(title);
        else setText(todo.title);
      }}
    />
  );
}
