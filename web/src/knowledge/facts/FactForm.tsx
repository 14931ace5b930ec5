// Adding a fact, or an editor changing its text or keeper: the same two fields.
import { useState } from "react";
import { useWorkspace } from "../../lib/live";
import { Button, Field, Select, TextArea } from "../../ui";
import type { FactFields } from "../client";
import { useSending } from "../sending";
import { FACT_MAX, FACT_PLACEHOLDER } from "./facts";
import { isolated } from "../../lib/bidi";

/** The Select's value for no keeper: member ids are never empty. */
const NOBODY = "";

export interface FactFormProps {
  initial: FactFields;
  submitLabel: string;
  /** Shown above the buttons (the editing note). */
  note?: string;
  save(fields: FactFields): Promise<unknown>;
  onDone(): void;
  onCancel(): void;
}

export function FactForm({ initial, submitLabel, note, save, onDone, onCancel }: FactFormProps) {
  const ws = useWorkspace();
  const { busy, send } = useSending();
  const [text, setText] = useState(initial.text);
  const [ownerId, setOwnerId] = useState(initial.ownerId ?? NOBODY);
  const tooLong = text.length > FACT_MAX;
  const keepers = [
    { value: NOBODY, label: "Nobody in particular" },
    ...ws.people
      .filter((p) => !p.removedAt)
      .map((p) => ({
        value: p.id,
        label: p.id === ws.me?.id ? isolated`${p.displayName} (you)` : p.displayName,
      })),
  ];

  const submit = () => send(() => save({ text: text.trim(), ownerId: ownerId || null }), onDone);

  return (
    <form
      className="kb-fact-form"
      onSubmit={(event) => {
        event.preventDefault();
        void submit();
      }}
    >
      <Field label="Fact" error={tooLong ? "Keep it under 2,000 characters." : undefined}>
        <TextArea
          rows={3}
          placeholder={FACT_PLACEHOLDER}
          value={text}
          onChange={(event) => setText(event.target.value)}
        />
      </Field>
      <Field label="Who looks after it">
        <Select
          aria-label="Who looks after it"
          options={keepers}
          value={ownerId}
          onChange={(event) => setOwnerId(event.target.value)}
        />
      </Field>
      {note && <p className="kb-facts__note">{note}</p>}
      <div className="kb-fact-form__actions">
        <Button variant="ghost" onClick={onCancel}>
          Cancel
        </Button>
        <Button type="submit" disabled={busy || !text.trim() || tooLong}>
          {submitLabel}
        </Button>
      </div>
    </form>
  );
}
