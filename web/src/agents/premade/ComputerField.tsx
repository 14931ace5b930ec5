// The set-up's "Computer" choice among the viewer's own computers, offline ones marked.
import type { Gateway } from "../../lib/api/types";
import { Field, Select } from "../../ui";
import { isolated } from "../../lib/bidi";

export interface ComputerFieldProps {
  computers: readonly Gateway[];
  /** The chosen one's id, or null for none. */
  value: string | null;
  hint: string;
  onPick(gatewayId: string | null): void;
}

export function ComputerField({ computers, value, hint, onPick }: ComputerFieldProps) {
  return (
    <Field label="Computer" hint={hint}>
      <Select
        aria-label="Computer"
        options={[
          { value: "", label: computers.length ? "Choose a computer…" : "No computer yet" },
          ...computers.map((g) => ({
            value: g.id,
            label: g.online ? g.name : isolated`${g.name} (offline)`,
          })),
        ]}
        value={value ?? ""}
        onChange={(e) => onPick(e.target.value || null)}
      />
    </Field>
  );
}
