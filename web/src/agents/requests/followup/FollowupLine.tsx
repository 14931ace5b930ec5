// The "followup" system message: a check-back an agent scheduled, with Cancel while it waits.
import { useMemo } from "react";
import { firstName, useLive, useLiveWorkspace, useWorkspace } from "../../../lib/live";
import type { MessageRecord } from "../../../messages/types";
import { Button, Icon, Spinner } from "../../../ui";
import { guidelinesClient } from "../../clients/guidelines";
import { useAction } from "../../useAction";
import { canCancelFollowup, followupDetail, followupLine, followupOf } from "./phrases";
import "./followup.css";

export interface FollowupLineProps {
  message: MessageRecord;
  /** The current time, for the due phrase. */
  now?: () => Date;
}

export function FollowupLine({ message, now = () => new Date() }: FollowupLineProps) {
  const live = useLiveWorkspace();
  const { canManageAgent } = useWorkspace();
  const members = useLive((s) => s.members);
  const client = useMemo(() => guidelinesClient(live.api), [live.api]);
  const { busy, run } = useAction();
  const f = followupOf(message.system?.followup);
  const viewerId = live.viewer.memberId;
  const agent = members.get(f.agentId);
  const cancelledBy = !f.cancelledBy
    ? undefined
    : f.cancelledBy === viewerId
      ? "you"
      : firstName(members.get(f.cancelledBy)?.displayName);
  const text = followupLine(
    f,
    { agent: agent && !agent.hidden ? agent.displayName : undefined, cancelledBy },
    now(),
  );
  const detail = followupDetail(f);
  const cancellable = canCancelFollowup(f, viewerId, !!f.agentId && canManageAgent(f.agentId));
  return (
    <div className="pm-followup" data-status={f.status}>
      <p className="pm-followup__line">
        {f.status === "running" ? (
          <Spinner size={14} />
        ) : (
          <Icon
            name={
              f.status === "done"
                ? "check"
                : f.status === "pending"
                  ? "alarm-clock"
                  : "circle-slash"
            }
            size={14}
          />
        )}
        <span>{text}</span>
        {cancellable && (
          <Button
            variant="link"
            size="sm"
            disabled={!!busy}
            onClick={() =>
              void run(
                "cancel",
                () => client.cancelFollowup(f.id),
                () => "Check-back cancelled",
              )
            }
          >
            Cancel
          </Button>
        )}
      </p>
      {detail && <p className="pm-followup__detail">{detail}</p>}
    </div>
  );
}
