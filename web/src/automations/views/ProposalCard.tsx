// An agent's proposed automation in a thread: what it would do, and saving or dismissing it.
import { useEffect, useState } from "react";
import { errorText } from "../../lib/api/errors";
import { longStamp, relativeTime } from "../../lib/dates";
import { useWorkspace } from "../../lib/live";
import type { MessageRecord } from "../../messages/types";
import { sendBus } from "../../shell/bus";
import { Badge, Button, Icon, useToast } from "../../ui";
import { scheduleOrManual } from "../schedule";
import { destinationLabel, type Proposal } from "../types";
import { useClient } from "./useClient";
import { AutomationEditor } from "./Editor";

const str = (v: unknown) => (typeof v === "string" && v ? v : null);

export function ProposalCard({ message }: { message: MessageRecord }) {
  const ws = useWorkspace();
  const client = useClient();
  const toast = useToast();
  const proposalId = str(message.system?.proposalId);
  const status = str(message.system?.proposalStatus);
  const [proposal, setProposal] = useState<Proposal | null>(null);
  const [busy, setBusy] = useState(false);
  const [reviewing, setReviewing] = useState(false);

  useEffect(() => {
    if (!proposalId) return;
    let live = true;
    client.proposal(proposalId).then(
      (p) => live && setProposal(p),
      () => {},
    );
    return () => {
      live = false;
    };
  }, [client, proposalId, status]);

  const def = proposal?.definition ?? {};
  const agentId = proposal?.agentId ?? message.authorMemberId;
  const agentName = agentId ? ws.member(agentId)?.displayName : null;
  const roomId = proposal?.roomId ?? message.roomId ?? null;
  const room = roomId ? ws.state.conversations.get(roomId) : undefined;
  const state = proposal?.status ?? status ?? "open";
  const decider = proposal?.decidedBy ? ws.displayName(proposal.decidedBy) : null;

  const dismiss = async () => {
    if (!proposalId) return;
    setBusy(true);
    try {
      setProposal(await client.dismissProposal(proposalId));
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className="pm-auto-proposal">
      <p className="pm-auto-proposal__head">
        <Icon name="zap" size={14} />
        <strong>{agentName || "An agent"}</strong> proposes an automation
        {room?.name && ` for #${room.name}`}{" "}
        <time dateTime={message.createdAt} title={longStamp(message.createdAt)}>
          {relativeTime(message.createdAt)}
        </time>
      </p>
      {proposal && (
        <>
          {def.name && <p className="pm-auto-proposal__name">{def.name}</p>}
          <p className="pm-auto-proposal__pills">
            <Badge tone="neutral">{scheduleOrManual(def.schedule)}</Badge>
            {def.webhook && <Badge tone="neutral">and its webhook</Badge>}
            {def.destination && <Badge tone="neutral">{destinationLabel(def.destination)}</Badge>}
          </p>
          {def.instructions && <p className="pm-auto-proposal__text">{def.instructions}</p>}
        </>
      )}
      {state === "open" ? (
        <>
          <p className="pm-auto-actions">
            <Button
              size="sm"
              variant="primary"
              disabled={!proposal || !room || busy}
              title={proposal && !room ? "You're not in the room it's for." : undefined}
              onClick={() => setReviewing(true)}
            >
              Review and save
            </Button>
            <Button
              size="sm"
              variant="secondary"
              disabled={busy || !proposalId}
              onClick={() => void dismiss()}
            >
              Dismiss
            </Button>
          </p>
          <p className="pm-auto-hint">Nothing runs until someone saves it.</p>
        </>
      ) : state === "saved" ? (
        <p className="pm-auto-proposal__done">
          {decider ? `Saved by ${decider}.` : "Saved."}{" "}
          {proposal?.automationId && (
            <Button
              variant="link"
              size="sm"
              onClick={() =>
                sendBus("pellmora:open-automations", { automationId: proposal.automationId })
              }
            >
              Open it
            </Button>
          )}
        </p>
      ) : (
        <p className="pm-auto-proposal__done">Dismissed{decider ? ` by ${decider}` : ""}.</p>
      )}
      {reviewing && proposal && (
        <AutomationEditor
          proposal={proposal}
          authoringThreadId={message.parentId ?? message.id}
          onClose={() => setReviewing(false)}
          onSaved={(a) => {
            setProposal((p) => (p ? { ...p, status: "saved", automationId: a.id } : p));
            sendBus("pellmora:open-automations", { automationId: a.id });
          }}
        />
      )}
    </div>
  );
}
