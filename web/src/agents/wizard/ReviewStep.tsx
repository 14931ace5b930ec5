// "Ready to create {name}?": what it will be, each row with the way back to its step.
import type { ReactNode } from "react";
import type { AgentTemplate } from "../../lib/api/client";
import type { Gateway } from "../../lib/api/types";
import { Button } from "../../ui";
import { setupSentence } from "../abilities";
import { gatewayInfo } from "../admin/types";
import { defaultFolder } from "../runsOn";
import type { WizardForm, WizardStep } from "./form";
import { instructionsPreview, runsOnLine, whoLine } from "./phrases";

export interface ReviewRow {
  label: string;
  /** The step that changes it, if one does. */
  step?: WizardStep;
  value: ReactNode;
}

export interface ReviewStepProps {
  name: string;
  rows: readonly ReviewRow[];
  onChange(step: WizardStep): void;
}

export function ReviewStep({ name, rows, onChange }: ReviewStepProps) {
  return (
    <div className="pm-wizard__step">
      <h3>Ready to create {name.trim()}?</h3>
      <dl className="pm-wizard__review">
        {rows.map((row) => (
          <div key={row.label} className="pm-wizard__row">
            <dt>{row.label}</dt>
            <dd>{row.value}</dd>
            <div className="pm-wizard__row-change">
              {row.step && (
                <Button
                  variant="link"
                  size="sm"
                  aria-label={`Change ${row.label}`}
                  onClick={() => row.step && onChange(row.step)}
                >
                  Change
                </Button>
              )}
            </div>
          </div>
        ))}
      </dl>
      <p className="pm-wizard__note">
        Instructions, suggested questions, sharing and the rest are on its page once it exists.
      </p>
    </div>
  );
}

export function templateName(id: string, templates: readonly AgentTemplate[]): string {
  return templates.find((t) => t.id === id)?.label ?? (id === "custom" ? "Custom" : "");
}

/** The review's rows: who it is, where it runs, what it can do, and what it takes along. */
export function reviewRows({
  form,
  handle,
  computer,
  templateLabel,
  sentence,
}: {
  form: WizardForm;
  handle: string;
  computer: Gateway | undefined;
  templateLabel: string;
  sentence: string;
}): ReviewRow[] {
  const info = computer ? gatewayInfo(computer) : null;
  const folder =
    form.folder === "chosen" && form.workdir.trim()
      ? form.workdir.trim()
      : defaultFolder(info, handle || "its-handle");
  const instructions = form.instructions.trim();
  const rows: ReviewRow[] = [
    { label: "Who", step: "purpose", value: whoLine(form.name, handle, form.purpose) },
    {
      label: "Runs on",
      step: "where",
      value: (
        <>
          <span>{runsOnLine(computer?.name ?? null, form.runtime, form.acp, form.model)}</span>
          <code className="pm-wizard__folder">{folder}</code>
        </>
      ),
    },
    {
      label: "Can do",
      step: "purpose",
      value: (
        <>
          <span>{sentence}</span>
          {templateLabel && <span className="pm-wizard__quiet">{templateLabel}</span>}
        </>
      ),
    },
  ];
  // Only a setup call writes instructions here; they are changed on its page.
  if (instructions) {
    rows.push({
      label: "Instructions",
      value: (
        <>
          <span>{instructionsPreview(instructions)}</span>
          {form.instructionsFromCall && (
            <span className="pm-wizard__quiet">
              Written on your setup call. You can change them on its page.
            </span>
          )}
        </>
      ),
    });
  }
  if (computer) {
    rows.push({
      label: `From ${computer.name}`,
      step: "where",
      value: (
        <>
          <span>{setupSentence(form.inherit, form.runtime, "your")}</span>
          {form.defaultsFrom === computer.id && (
            <span className="pm-wizard__quiet">{computer.name}'s defaults for new agents.</span>
          )}
        </>
      ),
    });
  }
  return rows;
}
