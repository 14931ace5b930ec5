// Small pieces the page and its dialogs share: a relay's face and name, and check lists.
import { useId, type ReactNode } from "react";
import { BotAvatar } from "../../ui";

/** A relay's face, name, "relay" and a quieter line (its handle, where it's from). */
export function RelayFace({
  name,
  kind = "custom",
  line,
  children,
}: {
  name: string;
  kind?: string;
  line?: ReactNode;
  children?: ReactNode;
}) {
  return (
    <div className="pm-relay-face">
      <BotAvatar name={name} kind={kind} size={36} />
      <div className="pm-relay-face__text">
        <span className="pm-relay-face__name">
          <strong>{name}</strong>
          <span className="pm-relay-face__tag">relay</span>
        </span>
        {line && <span className="pm-relay-face__line">{line}</span>}
        {children}
      </div>
    </div>
  );
}

export interface CheckItem<T extends string> {
  id: T;
  label: string;
  detail?: string;
  /** Why it can't be changed now; shown in place of the detail. */
  blocked?: string | null;
}

/** Check boxes with a label and a detail each. */
export function CheckList<T extends string>({
  label,
  items,
  chosen,
  onChange,
}: {
  label: string;
  items: readonly CheckItem<T>[];
  chosen: readonly T[];
  onChange: (chosen: T[]) => void;
}) {
  const base = useId();
  const flip = (id: T, on: boolean) =>
    onChange(items.map((i) => i.id).filter((x) => (x === id ? on : chosen.includes(x))));
  return (
    <fieldset className="pm-relay-checks">
      <legend className="pm-relay-checks__legend">{label}</legend>
      {items.map((item) => (
        <label
          key={item.id}
          className="pm-relay-check"
          data-disabled={item.blocked ? true : undefined}
        >
          <input
            type="checkbox"
            aria-labelledby={`${base}-${item.id}`}
            aria-describedby={item.blocked || item.detail ? `${base}-${item.id}-d` : undefined}
            checked={chosen.includes(item.id)}
            disabled={!!item.blocked}
            onChange={(e) => flip(item.id, e.target.checked)}
          />
          <span className="pm-relay-check__text">
            <span className="pm-relay-check__label" id={`${base}-${item.id}`}>
              {item.label}
            </span>
            {(item.blocked || item.detail) && (
              <span className="pm-relay-check__detail" id={`${base}-${item.id}-d`}>
                {item.blocked ?? item.detail}
              </span>
            )}
          </span>
        </label>
      ))}
    </fieldset>
  );
}
