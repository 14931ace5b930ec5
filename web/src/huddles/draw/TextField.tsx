// The borderless field for typing a text stroke, at its corner, in its colour and font.
import { useEffect, useRef, useState } from "react";
import { GRID, LIMITS, TEXT_FONT, TEXT_LINE_HEIGHT, textHeight } from "./model";
import { colorOf } from "./render";

export interface TextEdit {
  x: number;
  y: number;
  /** The stroke being retyped, or null for a new text. */
  id: string | null;
  text: string;
  color: number;
  size: number;
}

export function TextField({
  edit,
  onChange,
  onCommit,
  onCancel,
}: {
  edit: TextEdit;
  onChange(text: string): void;
  onCommit(text: string): void;
  onCancel(): void;
}) {
  const [text, setText] = useState(edit.text);
  const field = useRef<HTMLTextAreaElement>(null);
  const done = useRef(false);
  useEffect(() => {
    field.current?.focus();
  }, []);

  const finish = (commit: boolean) => {
    if (done.current) return;
    done.current = true;
    if (commit) onCommit(field.current?.value ?? text);
    else onCancel();
  };

  const lines = text.split("\n");
  const longest = Math.max(1, ...lines.map((line) => line.length));
  // The page is a size container: its width is 100cqw, so grid heights map to cqw.
  const fontSize = `${(textHeight(edit.size) / GRID) * 100}cqw`;
  return (
    <textarea
      ref={field}
      className="hd-text"
      aria-label="Text on the whiteboard"
      value={text}
      maxLength={LIMITS.textChars}
      rows={lines.length}
      spellCheck={false}
      style={{
        left: `${(edit.x / GRID) * 100}%`,
        top: `${(edit.y / GRID) * 100}%`,
        color: colorOf(edit.color),
        font: `500 ${fontSize}/${TEXT_LINE_HEIGHT} ${TEXT_FONT}`,
        width: `${(longest + 1) * 0.6}em`,
      }}
      onChange={(event) => {
        setText(event.target.value);
        onChange(event.target.value);
      }}
      onBlur={() => finish(true)}
      onKeyDown={(event) => {
        event.stopPropagation();
        if (event.key === "Escape") {
          event.preventDefault();
          finish(false);
        } else if (event.key === "Enter" && !event.shiftKey) {
          event.preventDefault();
          finish(true);
        }
      }}
    />
  );
}
