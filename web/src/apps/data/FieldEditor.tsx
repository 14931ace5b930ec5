// One field's editor by its type, for the record panel and, compact, for the filter form.
import type { Member } from "../../lib/api/types";
import { DateTimePicker, DayPicker, Select, TextArea, TextInput } from "../../ui";
import { dateOfValue, datetimeOfValue, EMPTY_VALUE, isoDay } from "./logic";
import type { FieldDef } from "./model";

export interface FieldEditorProps {
  /** The field's label, for the control's accessible name. */
  label: string;
  def: FieldDef;
  /** The draft: json and numbers as text, the rest as values. */
  value: unknown;
  onChange: (value: unknown) => void;
  /** Visible people and agents for person fields. */
  people: readonly Member[];
  compact?: boolean;
  disabled?: boolean;
}

const asText = (value: unknown): string =>
  value === null || value === undefined ? "" : typeof value === "string" ? value : String(value);

export const memberChoice = (m: Member): string =>
  m.kind === "agent" ? `@${m.handle || m.displayName}` : m.displayName;

export function FieldEditor({
  label,
  def,
  value,
  onChange,
  people,
  compact,
  disabled,
}: FieldEditorProps) {
  switch (def.type) {
    case "select":
      return (
        <Select
          aria-label={label}
          disabled={disabled}
          value={asText(value)}
          options={[{ value: "", label: EMPTY_VALUE }, ...(def.options ?? [])]}
          onChange={(e) => onChange(e.target.value || null)}
        />
      );
    case "multi_select": {
      const chosen = Array.isArray(value) ? value.map(String) : [];
      return (
        <div className="pm-chips" role="group" aria-label={label}>
          {(def.options ?? []).map((option) => {
            const on = chosen.includes(option);
            return (
              <button
                key={option}
                type="button"
                className="pm-chip"
                aria-pressed={on}
                disabled={disabled}
                onClick={() =>
                  onChange(on ? chosen.filter((v) => v !== option) : [...chosen, option])
                }
              >
                {option}
              </button>
            );
          })}
        </div>
      );
    }
    case "boolean":
      return (
        <Select
          aria-label={label}
          disabled={disabled}
          value={value === true ? "yes" : value === false ? "no" : ""}
          options={[
            { value: "", label: EMPTY_VALUE },
            { value: "yes", label: "Yes" },
            { value: "no", label: "No" },
          ]}
          onChange={(e) => onChange(e.target.value === "" ? null : e.target.value === "yes")}
        />
      );
    case "person":
      return (
        <Select
          aria-label={label}
          disabled={disabled}
          value={asText(value)}
          options={[
            { value: "", label: "Nobody" },
            ...people.map((m) => ({ value: m.id, label: memberChoice(m) })),
          ]}
          onChange={(e) => onChange(e.target.value || null)}
        />
      );
    case "date":
      return (
        <DayPicker
          label={label}
          disabled={disabled}
          value={dateOfValue(value)}
          onChange={(day) => onChange(day ? isoDay(day) : null)}
        />
      );
    case "datetime":
      return (
        <DateTimePicker
          label={label}
          disabled={disabled}
          value={datetimeOfValue(value)}
          onChange={(at) => onChange(at.toISOString())}
        />
      );
    case "long_text":
    case "json":
      if (!compact) {
        return (
          <TextArea
            aria-label={label}
            disabled={disabled}
            rows={def.type === "json" ? 6 : 4}
            className={def.type === "json" ? "pm-data-json" : undefined}
            value={asText(value)}
            onChange={(e) => onChange(e.target.value)}
          />
        );
      }
      break;
    case "number":
      return (
        <TextInput
          aria-label={label}
          disabled={disabled}
          inputMode="decimal"
          value={asText(value)}
          onChange={(e) => onChange(e.target.value)}
        />
      );
  }
  return (
    <TextInput
      aria-label={label}
      disabled={disabled}
      value={typeof value === "object" && value !== null ? JSON.stringify(value) : asText(value)}
      onChange={(e) => onChange(e.target.value)}
    />
  );
}
