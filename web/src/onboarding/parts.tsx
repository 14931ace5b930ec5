// What every step shares: its heading, its footer, and the props the frame hands it.
import type { ReactNode } from "react";
import { Button, EchoText, Spinner } from "../ui";
import type { Api } from "../lib/api/client";
import type { FlowState } from "./state";

export interface StepProps {
  state: FlowState;
  update(patch: Partial<FlowState> | ((state: FlowState) => Partial<FlowState>)): void;
  /** Marks the step done and moves on. */
  next(): void;
  /** Ends onboarding, opening the workspace when one is given. */
  finish(workspaceId: string | null): void;
  /** The client of the account before a workspace is joined. */
  api: Api;
  /** A client bound to the joined workspace. */
  wsApi: Api | null;
  /** The frame's left button (Cancel, Back or Sign out). */
  left: ReactNode;
}

export function StepHead({
  kicker,
  title,
  lead,
}: {
  kicker?: ReactNode;
  title: ReactNode;
  lead?: ReactNode;
}) {
  return (
    <header className="pm-onb__head">
      {kicker && <p className="pm-onb__kicker">{kicker}</p>}
      <h1 className="pm-onb__title">{title}</h1>
      {lead && <p className="pm-onb__lead">{lead}</p>}
    </header>
  );
}

export interface StepFooterProps {
  left: ReactNode;
  /** With `form`, the button submits the step's form instead of calling `onClick`. */
  submit: { label?: string; disabled?: boolean; busy?: boolean; form?: boolean; onClick?(): void };
  skip?: { label: string; onClick(): void } | null;
  error?: string | null;
  /** What the user typed that the error may repeat, shown shortened when long. */
  echoes?: readonly string[];
}

export function StepFooter({ left, submit, skip, error, echoes = [] }: StepFooterProps) {
  return (
    <footer className="pm-onb__footer">
      {error && (
        <p className="pm-onb__error" role="alert">
          <EchoText text={error} values={echoes} />
        </p>
      )}
      <div className="pm-onb__buttons">
        <div className="pm-onb__left">{left}</div>
        {skip && (
          <Button variant="ghost" onClick={skip.onClick} disabled={submit.busy}>
            {skip.label}
          </Button>
        )}
        <Button
          variant="primary"
          type={submit.form ? "submit" : "button"}
          disabled={submit.disabled || submit.busy}
          onClick={submit.form ? undefined : submit.onClick}
        >
          {submit.busy && <Spinner />}
          {submit.label ?? "Continue"}
        </Button>
      </div>
    </footer>
  );
}
