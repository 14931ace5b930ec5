// A message's inline edit in the composer: the messages' editor slot. No draft key (it would
// overwrite the conversation's draft), no slash commands, attachments, clips or scheduling.
import { useMemo } from "react";
import type { EditorSlotProps } from "../messages";
import { Composer } from "./Composer";

export function ComposerEditorSlot({
  initial,
  placeholder,
  onSubmit,
  onCancel,
  busy,
}: EditorSlotProps) {
  const edit = useMemo(() => ({ onCancel }), [onCancel]);
  return (
    <Composer
      className="pm-composer--edit"
      defaultText={initial}
      placeholder={placeholder}
      edit={edit}
      disabled={busy}
      autoFocus
      onSend={(text) => {
        onSubmit(text);
      }}
    />
  );
}
