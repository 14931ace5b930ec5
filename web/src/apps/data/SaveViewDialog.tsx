// "Save view": a name for what the tab shows.
import { useState } from "react";
import { Button, Modal, TextInput } from "../../ui";
import { VIEW_NAME_MAX } from "./logic";

export function SaveViewDialog({
  initial,
  onCancel,
  onSave,
}: {
  initial: string;
  onCancel(): void;
  onSave(name: string): void;
}) {
  const [name, setName] = useState(initial);
  const clean = name.trim();
  return (
    <Modal
      onClose={onCancel}
      header="Save view"
      width={400}
      footer={
        <>
          <Button variant="ghost" onClick={onCancel}>
            Cancel
          </Button>
          <Button variant="primary" disabled={!clean} onClick={() => onSave(clean)}>
            Save
          </Button>
        </>
      }
    >
      <TextInput
        aria-label="Name"
        placeholder="Name"
        autoFocus
        maxLength={VIEW_NAME_MAX}
        value={name}
        onChange={(e) => setName(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === "Enter" && clean) onSave(clean);
        }}
      />
    </Modal>
  );
}
