import type { ReactNode } from "react";
import { Button } from "../ui";
import { shortcutLabel } from "../shell/shortcuts";
import { SampleMessages } from "./SampleMessages";
import "./look.css";

export function Group({
  title,
  lead,
  children,
}: {
  title: string;
  lead: string;
  children: ReactNode;
}) {
  return (
    <section className="pm-look__group" aria-label={title}>
      <h2 className="pm-look__group-title">{title}</h2>
      <p className="pm-look__lead">{lead}</p>
      {children}
    </section>
  );
}

export interface RadioRowProps<T extends string> {
  label: string;
  /** The label only names the radios, for a row whose group title already says it. */
  labelHidden?: boolean;
  hint?: string;
  options: readonly { id: T; label: ReactNode }[];
  value: T | null;
  onChange(id: T): void;
}

/** A labelled row of radio buttons drawn as tabs. */
export function RadioRow<T extends string>({
  label,
  labelHidden,
  hint,
  options,
  value,
  onChange,
}: RadioRowProps<T>) {
  return (
    <div className="pm-look__row">
      {(!labelHidden || hint) && (
        <div className="pm-look__row-label">
          {!labelHidden && <span>{label}</span>}
          {hint && <span className="pm-look__hint">{hint}</span>}
        </div>
      )}
      <div className="pm-look__radios" role="radiogroup" aria-label={label}>
        {options.map((o) => (
          <button
            key={o.id}
            type="button"
            role="radio"
            aria-checked={o.id === value}
            className="pm-look__radio"
            onClick={() => onChange(o.id)}
          >
            {o.label}
          </button>
        ))}
      </div>
    </div>
  );
}

export interface PageFrameProps {
  title: string;
  lead: string;
  /** "Reset all" shows when something differs from its defaults. */
  changed: boolean;
  onReset(): void;
  children: ReactNode;
}

/** A settings page with the live preview beside its controls. */
export function PageFrame({ title, lead, changed, onReset, children }: PageFrameProps) {
  return (
    <div className="pm-look">
      <div className="pm-look__controls">
        <h1 className="pm-look__title">{title}</h1>
        <p className="pm-look__lead">{lead}</p>
        {children}
      </div>
      <aside className="pm-look__preview" aria-label="Preview">
        <div className="pm-look__window">
          <div className="pm-look__window-side">
            <span data-active="1"># launch</span>
            <span># design</span>
            <span># support</span>
          </div>
          <div className="pm-look__window-room">
            <div className="pm-look__window-title"># launch</div>
            <SampleMessages />
          </div>
        </div>
        <p className="pm-look__foot">
          Live: this is Pellmora with your settings. {shortcutLabel("+")} and {shortcutLabel("−")}{" "}
          change the size from anywhere.
        </p>
        {changed && (
          <Button variant="secondary" size="sm" icon="rotate-ccw" onClick={onReset}>
            Reset all
          </Button>
        )}
      </aside>
    </div>
  );
}
