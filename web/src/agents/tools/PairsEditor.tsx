// Name/value pairs with secret values. Saved names can't be changed; their values read
// "Saved: type to replace" and are only sent when typed again.
import { Button, IconButton, TextInput } from "../../ui";
import type { EditedPair } from "./pairs";
import "./pairsEditor.css";

export interface PairsEditorProps {
  legend: string;
  /** "variable" or "header": names the rows in labels and the add button. */
  noun: string;
  namePlaceholder: string;
  rows: readonly EditedPair[];
  onChange(rows: EditedPair[]): void;
  disabled?: boolean;
}

const capital = (word: string) => word.charAt(0).toUpperCase() + word.slice(1);

export function PairsEditor({
  legend,
  noun,
  namePlaceholder,
  rows,
  onChange,
  disabled,
}: PairsEditorProps) {
  const setRow = (at: number, change: Partial<EditedPair>) =>
    onChange(rows.map((row, i) => (i === at ? { ...row, ...change } : row)));
  const nextUid = rows.reduce((max, row) => Math.max(max, row.uid + 1), 0);
  return (
    <fieldset className="pm-pairs" disabled={disabled}>
      <legend className="pm-field__label">{legend}</legend>
      {rows.map((row, at) => (
        <div key={row.uid} className="pm-pairs__row">
          <TextInput
            mono
            aria-label={`${capital(noun)} name`}
            placeholder={namePlaceholder}
            autoComplete="off"
            spellCheck={false}
            readOnly={row.saved}
            value={row.key}
            onChange={(e) => setRow(at, { key: e.target.value })}
          />
          <TextInput
            mono
            type="password"
            aria-label={`Value of ${row.key.trim() || `this ${noun}`}`}
            placeholder={row.saved ? "Saved: type to replace" : "Value"}
            // Browsers fill saved passwords into fields marked only "off".
            autoComplete="new-password"
            spellCheck={false}
            value={row.value}
            onChange={(e) => setRow(at, { value: e.target.value })}
          />
          <IconButton
            icon="x"
            size="sm"
            label={`Remove ${row.key.trim() || `this ${noun}`}`}
            onClick={() => onChange(rows.filter((_, i) => i !== at))}
          />
        </div>
      ))}
      <Button
        size="sm"
        variant="ghost"
        icon="plus"
        onClick={() => onChange([...rows, { key: "", value: "", saved: false, uid: nextUid }])}
      >
        Add a {noun}
      </Button>
    </fieldset>
  );
}
