// A titled card of the Tools section, a level under the section's own title.
import { useId, type ReactNode } from "react";

export interface ToolsGroupProps {
  title?: string;
  /** Drawn beside the title. */
  action?: ReactNode;
  children: ReactNode;
}

export function ToolsGroup({ title, action, children }: ToolsGroupProps) {
  const id = useId();
  return (
    <section className="pm-agent-tools__group" aria-labelledby={title ? id : undefined}>
      {(title || action) && (
        <div className="pm-agent-tools__grouphead">
          {title && (
            <h4 className="pm-agent-tools__grouptitle" id={id}>
              {title}
            </h4>
          )}
          {action}
        </div>
      )}
      <div className="pm-agent-tools__card">{children}</div>
    </section>
  );
}
