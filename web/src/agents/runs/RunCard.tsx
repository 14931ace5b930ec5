// The run card of a run in the live store: what the viewer may do and see, worked out from the
// store, handed to the presentation part.
import { firstName as firstWord, plainText, useWorkspace, type Run } from "../../lib/live";
import type { WorkspaceValue } from "../../lib/live";
import { BudgetHoldCard, PermissionCard, PermissionWaitingLine, RecoveryCard } from "./decisions";
import { aheadText, displayState, whereLabel } from "./model";
import { RunCardView, type RunCardViewProps } from "./RunCardView";

export interface RunCardProps {
  run: Run;
  /** Unfolded at first (callers that ask for it: to-dos, automations). */
  unfolded?: boolean;
}

const str = (v: unknown): string | null => (typeof v === "string" && v ? v : null);

/** The presentation part's props for a run, from the workspace as the viewer sees it. */
export function storeRunProps(ws: WorkspaceValue, run: Run): RunCardViewProps {
  const { state, api } = ws;
  const meId = ws.me?.id ?? null;
  const agentId = run.agentMemberId;
  const member = ws.member(agentId);
  const agent = member && !member.removedAt ? member : undefined;
  const ownerId = str(agent?.agent?.ownerMemberId);
  const named = (id: string | null | undefined) => {
    const m = id ? ws.member(id) : undefined;
    return m ? firstWord(m.displayName) : null;
  };
  const gateway = ws.agentGateway(agentId);
  const info = gateway?.info as { hostname?: unknown } | undefined;
  const ownsAgent = !!meId && ownerId === meId;
  const inApprovals = state.approvals.some((a) => a.run.id === run.id);
  const requester = str(run.requestedBy);
  const shown = displayState(run);
  const waits = shown === "queued" || shown === "waiting";

  let ahead: RunCardViewProps["ahead"] = null;
  let otherAgent: RunCardViewProps["otherAgent"] = null;
  if (waits) {
    const running = ws.agentRunning(agentId);
    if (running && running.id !== run.id) {
      const trigger = running.triggerMessageId ? ws.findMessage(running.triggerMessageId) : null;
      ahead = {
        text: aheadText(plainText(trigger?.body)),
        where: whereLabel(running.roomId ? state.conversations.get(running.roomId) : undefined),
        startedAt: running.startedAt ?? null,
      };
    }
    const here = run.roomId ? state.conversations.get(run.roomId) : undefined;
    if (here?.kind !== "agent") {
      const other = ws.agents.find(
        (a) =>
          a.id !== agentId &&
          ws.canUseAgent(a.id) &&
          ws.agentOnline(a.id) &&
          !ws.agentRunning(a.id),
      );
      if (other) otherAgent = { id: other.id, name: other.displayName };
    }
  }

  const decidable = new Map(state.permissions.map((p) => [p.id, p]));
  const item = state.interrupted.find((i) => i.run.id === run.id);

  return {
    run,
    agent: agent
      ? { id: agent.id, name: agent.displayName, handle: agent.handle, photo: agent.photoUrl }
      : null,
    computer: gateway
      ? {
          name: gateway.name,
          online: gateway.online,
          lastSeenAt: gateway.lastSeenAt ?? null,
          hostname: str(info?.hostname),
          ownerFirst:
            gateway.ownerMemberId && gateway.ownerMemberId !== meId
              ? named(gateway.ownerMemberId)
              : null,
        }
      : null,
    owner: named(ownerId) ?? "its owner",
    requester: named(requester) ?? "Someone",
    approver: ownsAgent ? "owner" : inApprovals ? "backup" : null,
    ownsAgent,
    canCancel:
      (!!meId && requester === meId) || ws.canManageAgent(agentId) || ws.decidesAsOwner(agentId),
    decides: (id) => decidable.has(id),
    firstName: named,
    ahead,
    otherAgent,
    notify: waits
      ? {
          initial: ws.notifyWhenStarts.has(run.id),
          set: (on) => {
            if (on) ws.notifyWhenStarts.add(run.id);
            else ws.notifyWhenStarts.delete(run.id);
          },
        }
      : null,
    actions: {
      cancel: () => api.cancelRun(run.id, {}),
      approve: () => api.approveRun(run.id, {}),
      decline: () => api.declineRun(run.id, {}),
      retry: () => api.retryRun(run.id, {}),
      reassign: (id) => api.reassignRun(run.id, { agentId: id }),
    },
    decisions: {
      budgetHold: () => <BudgetHoldCard run={run} />,
      permission: (request) => {
        const full = decidable.get(request.id);
        return full ? <PermissionCard request={full} /> : null;
      },
      waiting: (request) => <PermissionWaitingLine run={run} request={request} />,
      recovery: item ? () => <RecoveryCard item={item} /> : undefined,
    },
  };
}

/** The card of a run from the live store. */
export function RunCard({ run, unfolded }: RunCardProps) {
  const ws = useWorkspace();
  // The store's record is the newest; a caller may hold an older one.
  const current = ws.state.runs.get(run.id) ?? run;
  return <RunCardView {...storeRunProps(ws, current)} unfolded={unfolded} />;
}
