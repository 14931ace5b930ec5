// The small "Filter" form: a field, a condition and a value of the field's type.
import { useState } from "react";
import type { Member } from "../../lib/api/types";
import { Button, Select } from "../../ui";
import { FieldEditor } from "./FieldEditor";
import { fieldsOf, FILTER_OPS, isEmptyValue, labelOf, needsValue, type EntityDef } from "./logic";
import type { DataFilter, FilterOp } from "./model";

export interface FilterFormProps {
  entity: EntityDef;
  people: readonly Member[];
  onAdd(filter: DataFilter): void;
  onClose(): void;
}

/** Numbers are compared as numbers, so the typed text becomes one. */
function filterValue(value: unknown, type: string): unknown {
  if (type !== "number" || typeof value !== "string") return value;
  const n = Number(value.trim());
  return value.trim() !== "" && Number.isFinite(n) ? n : value;
}

export function FilterForm({ entity, people, onAdd, onClose }: FilterFormProps) {
  const fields = fieldsOf(entity);
  const [field, setField] = useState(fields[0]?.[0] ?? "");
  const [op, setOp] = useState<FilterOp>("eq");
  const [value, setValue] = useState<unknown>(null);
  const def = entity.fields[field];
  const blank = needsValue(op) && isEmptyValue(typeof value === "string" ? value.trim() : value);

  return (
    <form
      className="pm-data-filter"
      aria-label="Filter"
      onSubmit={(e) => {
        e.preventDefault();
        if (!def || blank) return;
        onAdd(needsValue(op) ? { field, op, value: filterValue(value, def.type) } : { field, op });
      }}
    >
      <Select
        aria-label="Field"
        value={field}
        options={fields.map(([name, f]) => ({ value: name, label: labelOf(name, f) }))}
        onChange={(e) => {
          setField(e.target.value);
          setValue(null);
        }}
      />
      <Select
        aria-label="Condition"
        value={op}
        options={FILTER_OPS.map((o) => ({ value: o.id, label: o.label }))}
        onChange={(e) => setOp(e.target.value as FilterOp)}
      />
      {def && needsValue(op) && (
        <FieldEditor
          compact
          label="Value"
          def={def.type === "multi_select" ? { ...def, type: "select" } : def}
          value={value}
          people={people}
          onChange={setValue}
        />
      )}
      <Button type="submit" size="sm" variant="primary" disabled={!def || blank}>
        Add
      </Button>
      <Button size="sm" variant="ghost" onClick={onClose}>
        Cancel
      </Button>
    </form>
  );
}
