// A titled part of a project's page, and its pick-then-press adder.
import { useState, type ReactNode } from "react";
import { Button, Select, type SelectOptionInput } from "../../ui";

export function Section({
  title,
  count,
  hint,
  children,
  action,
}: {
  title: ReactNode;
  count?: ReactNode;
  hint?: ReactNode;
  action?: ReactNode;
  children?: ReactNode;
}) {
  return (
    <section
      className="pm-project__section"
      aria-label={typeof title === "string" ? title : undefined}
    >
      <h3 className="pm-project__heading">
        <span>{title}</span>
        {count !== undefined && <span className="pm-project__count">{count}</span>}
        {action}
      </h3>
      {children}
      {hint && <p className="pm-project__hint">{hint}</p>}
    </section>
  );
}

/** The Projects page's adders: choose in a list, then press the button. */
export function PickAndAdd({
  label,
  placeholder,
  options,
  button,
  onAdd,
}: {
  label: string;
  placeholder: string;
  options: readonly SelectOptionInput[];
  button: string;
  onAdd: (value: string) => Promise<boolean>;
}) {
  const [chosen, setChosen] = useState("");
  return (
    <div className="pm-project__add">
      <Select
        aria-label={label}
        placeholder={placeholder}
        options={options}
        value={chosen}
        onChange={(e) => setChosen(e.target.value)}
      />
      <Button
        size="sm"
        disabled={!chosen}
        onClick={() => void onAdd(chosen).then((ok) => ok && setChosen(""))}
      >
        {button}
      </Button>
    </div>
  );
}
