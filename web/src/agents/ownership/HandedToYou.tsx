// "Handed to you": agents offered to the viewer, with Decline and the take-over dialog.
import { useState } from "react";
import { hasFeature } from "../../lib/api/features";
import { useWorkspace } from "../../lib/live";
import { Button } from "../../ui";
import { useOwnershipClient, type Transfer } from "../clients/ownership";
import { useAction } from "../useAction";
import { handedLine } from "./phrases";
import { TakeOverDialog } from "./TakeOverDialog";
import { useTransfers } from "./useTransfers";
import "../admin/admin.css";
import "./ownership.css";

export function HandedToYou() {
  const ws = useWorkspace();
  const on = hasFeature(ws.state.workspace, "agent-ownership");
  const { transfers, reload } = useTransfers(on);
  const client = useOwnershipClient();
  const { busy, run } = useAction();
  const [taking, setTaking] = useState<Transfer | null>(null);
  const offered = (transfers ?? []).filter((t) => t.canAccept);
  if (!on || (offered.length === 0 && !taking)) return null;

  const agentName = (t: Transfer) => ws.member(t.agentId)?.displayName ?? null;
  const decline = async (t: Transfer) => {
    const done = await run(`decline:${t.id}`, async () => {
      await client.decline(t.id);
      return true;
    });
    if (done) reload();
  };

  return (
    <section className="pm-handed" aria-labelledby="pm-handed-title">
      <h2 className="pm-handed__title" id="pm-handed-title">
        Handed to you
      </h2>
      {offered.length > 0 && (
        <ul className="pm-admin-list">
          {offered.map((t) => {
            const giver = t.fromMemberId ? (ws.member(t.fromMemberId)?.displayName ?? null) : null;
            const line = handedLine(t, giver, agentName(t));
            return (
              <li key={t.id} className="pm-handed__item">
                <div className="pm-handed__text">
                  <p>
                    {line.giver} {line.verb} <strong>{line.agent}</strong>
                  </p>
                  <p className="pm-handed__where">{line.where}</p>
                </div>
                <div className="pm-handed__actions">
                  <Button
                    variant="ghost"
                    size="sm"
                    disabled={busy !== null}
                    onClick={() => void decline(t)}
                  >
                    Decline
                  </Button>
                  <Button size="sm" disabled={busy !== null} onClick={() => setTaking(t)}>
                    Take it over
                  </Button>
                </div>
              </li>
            );
          })}
        </ul>
      )}
      {taking && (
        <TakeOverDialog
          transfer={taking}
          agentName={agentName(taking) ?? "the agent"}
          onClose={() => setTaking(null)}
          onTaken={reload}
        />
      )}
    </section>
  );
}
