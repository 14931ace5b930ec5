// Editing the price table: rows of five fields, checked before they can be saved.
import type { FormEvent } from "react";
import { Button, IconButton, TextInput } from "../../../ui";
import { digitsAndDot } from "../budgets";
import type { Price } from "../client";
import {
  checkRows,
  EMPTY_ROW,
  pricesOf,
  rowBlank,
  rowsValid,
  type PriceField,
  type PriceRow,
} from "./model";

export interface PriceEditorProps {
  rows: PriceRow[];
  onRows: (rows: PriceRow[]) => void;
  saving: boolean;
  onSave: (prices: Price[]) => void;
  onCancel: () => void;
}

const COLUMNS: { field: PriceField; label: string; placeholder: string }[] = [
  { field: "model", label: "Model", placeholder: "gpt-5" },
  { field: "input", label: "Input", placeholder: "1.25" },
  { field: "output", label: "Output", placeholder: "10" },
  { field: "cacheRead", label: "Cached input", placeholder: "As input" },
  { field: "cacheWrite", label: "Cache writes", placeholder: "As input" },
];

export const PRICES_HELP =
  "Dollars per million tokens. A run's model gets the longest name here it starts with (gpt-5 covers gpt-5-codex); * covers any other. Leave the cache prices empty to charge them as input.";

export function PriceEditor({ rows, onRows, saving, onSave, onCancel }: PriceEditorProps) {
  const problems = checkRows(rows);
  const valid = rowsValid(rows);
  const shown = problems.map((p, i) => (p && !rowBlank(rows[i]!) ? p : null));
  const firstReason = shown.find((p) => p)?.reason;

  const change = (at: number, field: PriceField, value: string) =>
    onRows(
      rows.map((r, i) =>
        i === at ? { ...r, [field]: field === "model" ? value : digitsAndDot(value) } : r,
      ),
    );

  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (valid && !saving) onSave(pricesOf(rows));
  };

  return (
    <form className="pm-prices-editor" aria-label="Prices" onSubmit={submit}>
      <p className="pm-prices__note">{PRICES_HELP}</p>
      <table className="pm-prices__table pm-prices__table--edit">
        <thead>
          <tr>
            {COLUMNS.map((c) => (
              <th key={c.field} scope="col">
                {c.label}
              </th>
            ))}
            <th>
              <span className="pm-visually-hidden">Remove</span>
            </th>
          </tr>
        </thead>
        <tbody>
          {rows.map((r, i) => (
            <tr key={i}>
              {COLUMNS.map((c) => (
                <td key={c.field}>
                  <TextInput
                    aria-label={c.label}
                    mono={c.field === "model"}
                    inputMode={c.field === "model" ? undefined : "decimal"}
                    placeholder={c.placeholder}
                    value={r[c.field]}
                    invalid={!!shown[i]?.fields.includes(c.field)}
                    onChange={(e) => change(i, c.field, e.target.value)}
                  />
                </td>
              ))}
              <td>
                <IconButton
                  icon="x"
                  size="sm"
                  label="Remove this model"
                  onClick={() => onRows(rows.filter((_, j) => j !== i))}
                />
              </td>
            </tr>
          ))}
        </tbody>
      </table>
      {firstReason && (
        <p className="pm-prices__problem" role="alert">
          {firstReason}
        </p>
      )}
      <div className="pm-prices-editor__actions">
        <Button
          variant="secondary"
          size="sm"
          icon="plus"
          onClick={() => onRows([...rows, { ...EMPTY_ROW }])}
        >
          Add a model
        </Button>
        <span className="pm-prices-editor__spacer" />
        <Button variant="ghost" onClick={onCancel} disabled={saving}>
          Cancel
        </Button>
        <Button type="submit" disabled={!valid || saving}>
          {saving ? "Saving…" : "Save prices"}
        </Button>
      </div>
    </form>
  );
}
