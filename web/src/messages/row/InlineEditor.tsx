// The row's editor: the editor slot (the composer) or, without one, a plain text area.
import { useState, type KeyboardEvent } from "react";
import { Button, TextArea } from "../../ui";
import { useMessageSlots, type EditorSlotProps } from "../slots";

export const EDIT_PLACEHOLDER = "Edit message";

interface Props extends EditorSlotProps {
  /** Hears each change of the text, so a row drawn again starts from it. */
  onText?: (text: string) => void;
}

function PlainEditor({ initial, placeholder, onSubmit, onCancel, busy, onText }: Props) {
  const [text, setText] = useState(initial);
  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.nativeEvent.isComposing) return;
    if (event.key === "Enter" && !event.shiftKey) {
      event.preventDefault();
      if (!busy) onSubmit(text);
    } else if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      onCancel();
    }
  };
  return (
    <div className="pm-msg__editor">
      <TextArea
        aria-label={placeholder}
        placeholder={placeholder}
        value={text}
        rows={3}
        autoFocus
        onChange={(e) => {
          setText(e.target.value);
          onText?.(e.target.value);
        }}
        onKeyDown={onKeyDown}
      />
      <div className="pm-msg__editor-actions">
        <Button variant="ghost" size="sm" onClick={onCancel}>
          Cancel
        </Button>
        <Button size="sm" disabled={busy} onClick={() => onSubmit(text)}>
          Save
        </Button>
      </div>
    </div>
  );
}

export function InlineEditor({ onText, ...props }: Omit<Props, "placeholder">) {
  const slots = useMessageSlots();
  const full: EditorSlotProps = { ...props, placeholder: EDIT_PLACEHOLDER };
  return slots.editor ? <>{slots.editor(full)}</> : <PlainEditor {...full} onText={onText} />;
}
