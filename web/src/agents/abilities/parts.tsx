// The small building blocks of the abilities and setup sections.
import type { ReactNode } from "react";

/** A titled part of a section. */
export function Part({
  title,
  sub,
  children,
}: {
  title: ReactNode;
  sub?: ReactNode;
  children: ReactNode;
}) {
  return (
    <section className="pm-abilities__part">
      <div className="pm-abilities__head">
        <h4 className="pm-abilities__legend">{title}</h4>
        {sub && <p className="pm-abilities__sub">{sub}</p>}
      </div>
      {children}
    </section>
  );
}

/** A choice list's title with a quieter line under it. */
export function Legend({ title, sub }: { title?: ReactNode; sub?: ReactNode }) {
  return (
    <>
      {title && <span className="pm-abilities__legend">{title}</span>}
      {sub && <span className="pm-abilities__sub">{sub}</span>}
    </>
  );
}

/** A check box with its label, tags and description. */
export function CheckRow({
  label,
  tags,
  detail,
  checked,
  disabled,
  onChange,
}: {
  label: ReactNode;
  tags?: readonly string[];
  detail?: ReactNode;
  checked: boolean;
  disabled?: boolean;
  onChange: (checked: boolean) => void;
}) {
  return (
    <label className="pm-abilities__check" data-disabled={disabled || undefined}>
      <input
        type="checkbox"
        checked={checked}
        disabled={disabled}
        onChange={(e) => onChange(e.target.checked)}
      />
      <span className="pm-abilities__check-text">
        <span className="pm-abilities__check-label">
          {label}
          {tags?.map((tag) => (
            <span key={tag} className="pm-abilities__tag">
              {tag}
            </span>
          ))}
        </span>
        {detail && <span className="pm-abilities__check-detail">{detail}</span>}
      </span>
    </label>
  );
}
