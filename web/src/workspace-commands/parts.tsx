// Pieces both pages draw: a listed command or skill, and a list of things to tick.
import { useId, type ReactNode } from "react";

export interface ItemRowProps {
  title: ReactNode;
  description?: ReactNode;
  detail: ReactNode;
  actions?: ReactNode;
  /** Data attributes naming the row for tests and tools. */
  data: Record<`data-${string}`, string>;
}

export function ItemRow({ title, description, detail, actions, data }: ItemRowProps) {
  return (
    <li className="pm-wcmd__row" {...data}>
      <div className="pm-wcmd__text">
        <span className="pm-wcmd__title">{title}</span>
        {description && <span className="pm-wcmd__desc">{description}</span>}
        <span className="pm-wcmd__detail">{detail}</span>
      </div>
      {actions && <div className="pm-wcmd__actions">{actions}</div>}
    </li>
  );
}

export interface PickListProps {
  caption: ReactNode;
  items: readonly { id: string; label: string; note?: string }[];
  chosen: readonly string[];
  onChange(chosen: string[]): void;
}

export function PickList({ caption, items, chosen, onChange }: PickListProps) {
  const captionId = useId();
  const toggle = (id: string, on: boolean) =>
    onChange(on ? [...new Set([...chosen, id])] : chosen.filter((x) => x !== id));
  return (
    <fieldset className="pm-wcmd-editor__pick" aria-labelledby={captionId}>
      <p id={captionId} className="pm-wcmd__muted">
        {caption}
      </p>
      {items.map((item) => (
        <label key={item.id} className="pm-wcmd-editor__option">
          <input
            type="checkbox"
            checked={chosen.includes(item.id)}
            onChange={(e) => toggle(item.id, e.target.checked)}
          />
          <span>{item.label}</span>
          {item.note && <span className="pm-wcmd__muted">{item.note}</span>}
        </label>
      ))}
    </fieldset>
  );
}
