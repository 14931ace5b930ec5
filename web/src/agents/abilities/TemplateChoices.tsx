import type { ReactNode } from "react";
import type { AgentTemplate } from "../../lib/api/client";
import { Choices } from "../../ui";
import { FULL_TEMPLATE_WARNING } from "./logic";
import { Legend } from "./parts";

export interface TemplateChoicesProps {
  templates: readonly AgentTemplate[];
  /** The chosen template id. */
  value: string;
  onChange: (id: string) => void;
  /** "Starts from" on an agent's page, "Starts as" in the wizard. */
  legend?: ReactNode;
  /** A line under the legend. */
  sub?: ReactNode;
  /** The template that gets the "suggested" tag. */
  suggested?: string | null;
  name?: string;
}

/** The starting templates as radio choices with their descriptions. */
export function TemplateChoices({
  templates,
  value,
  onChange,
  legend,
  sub,
  suggested,
  name,
}: TemplateChoicesProps) {
  return (
    <Choices
      className="pm-template-choices"
      name={name}
      legend={legend || sub ? <Legend title={legend} sub={sub} /> : undefined}
      value={value}
      onChange={onChange}
      options={templates.map((t) => ({
        id: t.id,
        label: t.label,
        detail: t.description,
        tag: suggested && t.id === suggested ? "suggested" : undefined,
        risky: t.accessLevel === "full",
        warning: t.accessLevel === "full" ? FULL_TEMPLATE_WARNING : undefined,
      }))}
    />
  );
}
