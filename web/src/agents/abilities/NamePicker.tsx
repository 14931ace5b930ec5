// Skills or plugins from the owner's setup: all of them, none, or chosen one by one.
import { useState } from "react";
import { Field, Select, TextInput } from "../../ui";
import type { NamePick } from "../admin/types";
import { pickLine, startChoosing } from "./logic";
import { CheckRow, Part } from "./parts";

export interface NamePickerProps {
  title: string;
  /** "skills" or "plugins". */
  noun: string;
  items: readonly { name: string; description?: string }[];
  value: NamePick;
  onChange: (value: NamePick) => void;
}

const FILTER_ABOVE = 8;

export function NamePicker({ title, noun, items, value, onChange }: NamePickerProps) {
  const [filter, setFilter] = useState("");
  const names = items.map((i) => i.name);
  const choosing = Array.isArray(value);
  const query = filter.trim().toLowerCase();
  const shown =
    choosing && query ? items.filter((i) => i.name.toLowerCase().includes(query)) : items;
  return (
    <Part title={title}>
      <Select
        aria-label={title}
        value={choosing ? "choose" : value}
        options={[
          { value: "all", label: `All ${items.length} ${noun}` },
          { value: "none", label: "None" },
          { value: "choose", label: "Choose…" },
        ]}
        onChange={(e) => {
          const next = e.target.value;
          if (next === "all" || next === "none") onChange(next);
          else if (!choosing) onChange(startChoosing(value, names));
        }}
      />
      {choosing ? (
        <>
          {items.length > FILTER_ABOVE && (
            <Field label={`Filter ${noun}`} className="pm-inherits__filter">
              <TextInput value={filter} onChange={(e) => setFilter(e.target.value)} />
            </Field>
          )}
          <ul className="pm-abilities__checks">
            {shown.map((item) => (
              <li key={item.name}>
                <CheckRow
                  label={item.name}
                  detail={item.description}
                  checked={value.includes(item.name)}
                  onChange={(on) =>
                    onChange(
                      on
                        ? [...value.filter((n) => n !== item.name), item.name]
                        : value.filter((n) => n !== item.name),
                    )
                  }
                />
              </li>
            ))}
          </ul>
        </>
      ) : (
        <p className="pm-inherits__summary">{pickLine(value, names, noun)}</p>
      )}
    </Part>
  );
}
