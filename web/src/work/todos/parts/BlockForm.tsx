// "Mark blocked": what the task needs to move again and who can unblock it. One form for the
// task pane's status select, its blocked box and the board's drop on a blocked column.
import { useState } from "react";
import { useWorkspace } from "../../../lib/live";
import { Button, Field, Select, TextArea } from "../../../ui";

export const BLOCK_NEEDS_MAX = 4000;
export const BLOCK_NEEDS_MISSING =
  "Say what it needs first. A blocked task always says what would unblock it.";

export interface Blocked {
  needs: string;
  onMemberId: string | null;
}

export interface BlockFormProps {
  /** The current values, when changing what a blocked task needs. */
  initial?: Partial<Blocked> | null;
  /** "Mark blocked", or "Save" when changing. */
  saveLabel?: string;
  /** Resolves true when saved; false keeps the form open with what was typed. */
  onSave(blocked: Blocked): Promise<boolean>;
  onCancel(): void;
}

export function BlockForm({
  initial,
  saveLabel = "Mark blocked",
  onSave,
  onCancel,
}: BlockFormProps) {
  const ws = useWorkspace();
  const [needs, setNeeds] = useState(initial?.needs ?? "");
  const [who, setWho] = useState(initial?.onMemberId ?? "");
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);
  const viewerId = ws.me?.id ?? "";

  const options = [
    { value: "", label: "Nobody in particular" },
    ...ws.people.map((p) => ({ value: p.id, label: p.id === viewerId ? "Me" : p.displayName })),
  ];

  const save = async () => {
    const text = needs.trim();
    if (!text) {
      setError(BLOCK_NEEDS_MISSING);
      return;
    }
    setBusy(true);
    try {
      await onSave({ needs: text, onMemberId: who || null });
    } finally {
      setBusy(false);
    }
  };

  return (
    <form
      className="td-block-form"
      data-takes-escape=""
      onSubmit={(e) => {
        e.preventDefault();
        void save();
      }}
      onKeyDown={(e) => {
        if (e.key !== "Escape") return;
        e.stopPropagation();
        onCancel();
      }}
    >
      <Field label="What does it need to move again?" error={error || undefined}>
        <TextArea
          rows={2}
          autoFocus
          maxLength={BLOCK_NEEDS_MAX}
          placeholder="For example: the signed contract, or a decision on the price"
          value={needs}
          invalid={!!error}
          onChange={(e) => {
            setNeeds(e.target.value);
            if (error) setError("");
          }}
        />
      </Field>
      <Field label="Who can unblock it, optional">
        <Select
          aria-label="Who can unblock it, optional"
          value={who}
          onChange={(e) => setWho(e.target.value)}
          options={options}
        />
      </Field>
      <div className="td-actions">
        <Button variant="ghost" onClick={onCancel}>
          Cancel
        </Button>
        <Button variant="primary" type="submit" disabled={busy}>
          {saveLabel}
        </Button>
      </div>
    </form>
  );
}
