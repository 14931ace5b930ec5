// Adding or changing one evaluation case: what to ask, and what a good answer must show.
import { useState } from "react";
import { Button, Field, IconButton, Select, TextArea, TextInput, Toggle } from "../../ui";
import type { CaseFields, EvalCase } from "../clients/configs";
import {
  BLOCK_PLACEHOLDER,
  CHECK_KINDS,
  addCheck,
  canSaveCase,
  caseBody,
  draftOf,
  isBlockCheck,
  type CaseDraft,
} from "./cases";

interface CaseEditorProps {
  /** The case being changed, or null for a new one. */
  saved: EvalCase | null;
  busy: boolean;
  onCancel(): void;
  onSave(fields: CaseFields): void;
}

export function CaseEditor({ saved, busy, onCancel, onSave }: CaseEditorProps) {
  const [draft, setDraft] = useState<CaseDraft>(() => draftOf(saved));
  const change = (fields: Partial<CaseDraft>) => setDraft((d) => ({ ...d, ...fields }));
  const setCheck = (index: number, fields: Partial<CaseDraft["checks"][number]>) =>
    setDraft((d) => ({
      ...d,
      checks: d.checks.map((c, i) => (i === index ? { ...c, ...fields } : c)),
    }));

  return (
    <form
      className="pm-versions__editor"
      aria-label={saved ? `Edit ${saved.name}` : "New case"}
      onSubmit={(e) => {
        e.preventDefault();
        if (canSaveCase(draft) && !busy) onSave(caseBody(draft));
      }}
    >
      <TextInput
        aria-label="Name"
        placeholder="Name, like “Uses design tokens”"
        value={draft.name}
        onChange={(e) => change({ name: e.target.value })}
      />
      <Field label="What to ask it">
        <TextArea
          rows={3}
          value={draft.prompt}
          onChange={(e) => change({ prompt: e.target.value })}
        />
      </Field>
      <div className="pm-versions__checks" role="group" aria-label="Checks">
        {draft.checks.map((c, i) => (
          <div key={i} className="pm-versions__check">
            <Select
              aria-label={`Check ${i + 1}`}
              options={CHECK_KINDS}
              value={c.kind}
              onChange={(e) => setCheck(i, { kind: e.target.value })}
            />
            <TextInput
              aria-label={`Check ${i + 1} value`}
              placeholder={isBlockCheck(c.kind) ? BLOCK_PLACEHOLDER : undefined}
              value={c.value}
              onChange={(e) => setCheck(i, { value: e.target.value })}
            />
            <IconButton
              icon="x"
              label="Remove check"
              size="sm"
              onClick={() => change({ checks: draft.checks.filter((_, j) => j !== i) })}
            />
          </div>
        ))}
        <div>
          <Button variant="ghost" size="sm" icon="plus" onClick={() => setDraft(addCheck)}>
            Add a check
          </Button>
        </div>
        {draft.checks.length === 0 && (
          <p className="pm-versions__line">With no checks, you review each answer.</p>
        )}
      </div>
      <Toggle
        label="Required to pass"
        checked={draft.required}
        onChange={(required) => change({ required })}
      />
      <div className="pm-versions__actions">
        <Button variant="ghost" onClick={onCancel}>
          Cancel
        </Button>
        <Button type="submit" disabled={!canSaveCase(draft) || busy}>
          Save case
        </Button>
      </div>
    </form>
  );
}
