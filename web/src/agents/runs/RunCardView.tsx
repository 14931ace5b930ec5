// The run card drawn from props: the store-bound card feeds it, and callers with a run that
// isn't in the store (the onboarding try-out) give it their own.
import type { ReactNode } from "react";
import { Button } from "../../ui";
import type { Run } from "../../lib/live";
import { useAction } from "../useAction";
import { LiveCard } from "./LiveCard";
import { SessionLine } from "./SessionLine";
import {
  approvalLine,
  displayState,
  endLine,
  interruptedLine,
  runFields,
  type RunPermission,
} from "./model";
import "./runs.css";

export interface RunAgentInfo {
  id: string;
  name: string;
  handle?: string | null;
  photo?: string | null;
}

export interface RunComputerInfo {
  name: string;
  online?: boolean;
  lastSeenAt?: string | null;
  /** The host name the computer reported. */
  hostname?: string | null;
  /** Its owner's first name, when the computer is someone else's. */
  ownerFirst?: string | null;
}

/** The requests the card sends; each resolves once the server took it. */
export interface RunActions {
  cancel?(): Promise<unknown>;
  approve?(): Promise<unknown>;
  decline?(): Promise<unknown>;
  retry?(): Promise<unknown>;
  reassign?(agentId: string): Promise<unknown>;
}

/** The decision cards the card embeds (store-bound; left out where there's no store). */
export interface RunDecisionSlots {
  budgetHold?: () => ReactNode;
  /** A request the viewer decides. */
  permission?: (request: RunPermission) => ReactNode;
  /** A request someone else decides. */
  waiting?: (request: RunPermission) => ReactNode;
  /** The recovery card, when the run is in the viewer's interrupted list. */
  recovery?: () => ReactNode;
}

export interface RunCardViewProps {
  run: Run;
  /** Null once the agent was removed. */
  agent: RunAgentInfo | null;
  computer: RunComputerInfo | null;
  /** The agent owner's first name ("its owner" when unknown). */
  owner: string;
  /** The requester's first name. */
  requester: string;
  /** How the viewer approves this run, if they do. */
  approver: "owner" | "backup" | null;
  ownsAgent: boolean;
  canCancel: boolean;
  /** Whether a permission request is in the viewer's own list. */
  decides?: (requestId: string) => boolean;
  /** A member's first name, or null when the card can't name them. */
  firstName: (memberId: string) => string | null;
  /** The agent's running run, for "Ahead of this". */
  ahead?: { text: string; where: string; startedAt?: string | null } | null;
  /** The agent to offer instead of a waiting one. */
  otherAgent?: { id: string; name: string } | null;
  /** "Notify me when it starts": its state at first and how to change it. */
  notify?: { initial: boolean; set(on: boolean): void } | null;
  /** Toasted after a reassign: "Asked {name} instead". */
  actions: RunActions;
  decisions?: RunDecisionSlots;
  /** Unfolded at first. */
  unfolded?: boolean;
}

export function RunCardView(props: RunCardViewProps) {
  const { run, agent, actions } = props;
  const { busy, run: send } = useAction();
  const name = agent?.name ?? "Removed agent";
  const fields = runFields(run);
  const state = displayState(run);
  const firstName = props.firstName;

  if (state === "succeeded") return null;
  if (state === "queued" && fields.waitReason === "budget" && fields.budget) {
    const hold = props.decisions?.budgetHold?.();
    if (hold) return <div className="pm-run pm-run--hold">{hold}</div>;
  }

  const session = <SessionLine run={run} ownsAgent={props.ownsAgent} computer={props.computer} />;

  if (state === "approval") {
    const line = approvalLine(fields, {
      agent: name,
      approver: props.approver,
      requester: props.requester,
      owner: props.owner,
      computer: props.computer?.name ?? null,
    });
    return (
      <div className="pm-run pm-run--bar pm-run__bar-row" data-state="approval">
        <p className="pm-run__bar-text">{line}</p>
        <div className="pm-run__buttons">
          {props.approver ? (
            <>
              <Button
                size="sm"
                variant="secondary"
                disabled={!!busy}
                onClick={() => void send("decline", actions.decline)}
              >
                Decline
              </Button>
              <Button
                size="sm"
                disabled={!!busy}
                onClick={() => void send("approve", actions.approve)}
              >
                Approve
              </Button>
            </>
          ) : (
            props.canCancel && (
              <Button
                size="sm"
                variant="secondary"
                icon="x"
                disabled={!!busy}
                onClick={() => void send("cancel", actions.cancel)}
              >
                Cancel
              </Button>
            )
          )}
        </div>
      </div>
    );
  }

  if (state === "interrupted") {
    const recovery = props.decisions?.recovery?.();
    return (
      <div className="pm-run pm-run--bar" data-state="interrupted">
        <p className="pm-run__bar-text">{interruptedLine(name, fields, firstName)}</p>
        {recovery}
        {session}
      </div>
    );
  }

  if (state === "failed" || state === "cancelled" || state === "declined") {
    return (
      <div className="pm-run pm-run--bar" data-state={state}>
        <div className="pm-run__bar-row">
          <p className="pm-run__bar-text">{endLine(name, fields)}</p>
          {agent && actions.retry && (
            <Button
              size="sm"
              variant="secondary"
              icon="rotate-ccw"
              disabled={!!busy}
              onClick={() => void send("retry", actions.retry)}
            >
              Try again
            </Button>
          )}
        </div>
        {session}
      </div>
    );
  }

  return <LiveCard {...props} name={name} fields={fields} state={state} />;
}
