// A run waiting on the viewer's approval that no listed task stands for: who asks which agent,
// what, and where, with the decision right on the row.
import { useState } from "react";
import { errorText } from "../../lib/api/errors";
import { firstName, useLive, useLiveWorkspace, type Approval } from "../../lib/live";
import { Button, Icon, useToast } from "../../ui";
import { approvalLines } from "./approvals";
import "./approvalRow.css";

export interface DecideButtonsProps {
  runId: string;
  /** Called once the server has taken the decision (the list reloads). */
  onDecided(): void;
}

/** "Decline" and "Approve" for a run waiting on the viewer; both wait while one is asked. */
export function DecideButtons({ runId, onDecided }: DecideButtonsProps) {
  const live = useLiveWorkspace();
  const toast = useToast();
  const [busy, setBusy] = useState(false);
  const decide = async (approve: boolean) => {
    setBusy(true);
    try {
      await (approve ? live.api.approveRun(runId) : live.api.declineRun(runId));
      onDecided();
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
    } finally {
      setBusy(false);
    }
  };
  return (
    <div className="pm-approval-row__actions">
      <Button variant="secondary" size="sm" disabled={busy} onClick={() => void decide(false)}>
        Decline
      </Button>
      <Button variant="agent" size="sm" disabled={busy} onClick={() => void decide(true)}>
        Approve
      </Button>
    </div>
  );
}

export interface ApprovalRowProps {
  approval: Approval;
  /** Called once the server has taken the decision (the list reloads). */
  onDecided(): void;
}

export function ApprovalRow({ approval, onDecided }: ApprovalRowProps) {
  const members = useLive((s) => s.members);
  const run = approval.run;
  const { title, detail } = approvalLines(approval, {
    requester: firstName(run.requestedBy ? members.get(run.requestedBy)?.displayName : null),
    agent: members.get(run.agentMemberId)?.displayName || "your agent",
  });
  return (
    <div className="pm-approval-row" aria-label={title} role="group">
      <Icon name="hand" size={16} />
      <div className="pm-approval-row__text">
        <div className="pm-approval-row__title">{title}</div>
        {detail && <div className="pm-approval-row__detail">{detail}</div>}
      </div>
      <DecideButtons runId={run.id} onDecided={onDecided} />
    </div>
  );
}
