// A titled part of a project's page.
import type { ReactNode } from "react";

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
