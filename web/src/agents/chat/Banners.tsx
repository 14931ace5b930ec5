// What waits on the viewer from this agent in places they can't see: the owner's approvals of
// its runs there, and its permission requests from conversations not in the store.
import { useMemo } from "react";
import { firstName, useWorkspace, type Approval, type PermissionRequest } from "../../lib/live";
import { Button, Icon } from "../../ui";
import { PermissionCard } from "../runs/decisions";
import { useAction } from "../useAction";
import { approvalLine, elsewhere } from "./logic";
import { isolated } from "../../lib/bidi";

export interface ElsewhereBannersProps {
  agentId: string;
  agentName: string;
  /** The viewer decides the agent's approvals. */
  decides: boolean;
}

const pending = (p: PermissionRequest) => (p.status ?? "pending") === "pending";

export function ElsewhereBanners({ agentId, agentName, decides }: ElsewhereBannersProps) {
  const ws = useWorkspace();
  const { approvals, permissions, conversations, archived } = ws.state;
  const asks = useMemo(() => {
    if (!decides || !agentId) return [];
    const inStore = (id: string) => conversations.has(id) || archived.has(id);
    return elsewhere(
      approvals,
      agentId,
      (a) => ({ agentId: a.run.agentMemberId, roomId: a.run.roomId }),
      inStore,
    );
  }, [decides, agentId, approvals, conversations, archived]);
  const requests = useMemo(() => {
    if (!agentId) return [];
    const inStore = (id: string) => conversations.has(id) || archived.has(id);
    return elsewhere(
      permissions.filter(pending),
      agentId,
      (p) => ({ agentId: p.agentMemberId, roomId: p.roomId }),
      inStore,
    );
  }, [agentId, permissions, conversations, archived]);
  if (asks.length === 0 && requests.length === 0) return null;
  return (
    <div className="pm-chat__banners">
      {asks.map((approval) => (
        <ApprovalBanner key={approval.run.id} approval={approval} agentName={agentName} />
      ))}
      {requests.map((request) => (
        <PermissionCard key={request.id} request={request} />
      ))}
    </div>
  );
}

function ApprovalBanner({ approval, agentName }: { approval: Approval; agentName: string }) {
  const ws = useWorkspace();
  const { busy, run } = useAction();
  const id = approval.run.id;
  const requester = firstName(ws.member(approval.run.requestedBy)?.displayName);
  const line = approvalLine(approval, requester, agentName);
  return (
    <div className="pm-chat__approval" role="group" aria-label={line}>
      <Icon name="hand" size={16} className="pm-chat__approval-icon" />
      <span className="pm-chat__approval-text">{line}</span>
      <span className="pm-chat__approval-actions">
        <Button
          variant="secondary"
          size="sm"
          disabled={!!busy}
          onClick={() => void run("decline", () => ws.api.declineRun(id, {}), "Declined")}
        >
          Decline
        </Button>
        <Button
          variant="agent"
          size="sm"
          disabled={!!busy}
          onClick={() =>
            void run(
              "approve",
              () => ws.api.approveRun(id, {}),
              isolated`Approved. ${agentName} will start.`,
            )
          }
        >
          Approve
        </Button>
      </span>
    </div>
  );
}
