// Taking over an agent handed to the viewer: where it runs, who pays for a workspace agent,
// and what stayed behind with the previous owner.
import { useState } from "react";
import { useWorkspace } from "../../lib/live";
import { Button, Field, Modal, Select, TextInput } from "../../ui";
import { useOwnershipClient, type Transfer } from "../clients/ownership";
import { useAction } from "../useAction";
import { canTakeOver, isWorkspaceComputer, takeOverLead, takeOverResult } from "./phrases";
import { isolated } from "../../lib/bidi";

export interface TakeOverDialogProps {
  transfer: Transfer;
  agentName: string;
  onClose(): void;
  /** The agent is the viewer's (or the workspace's) now. */
  onTaken(): void;
}

export function TakeOverDialog({ transfer, agentName, onClose, onTaken }: TakeOverDialogProps) {
  const ws = useWorkspace();
  const client = useOwnershipClient();
  const { busy, run } = useAction();
  const workspace = transfer.toKind === "workspace";
  const meId = ws.me?.id;
  const computers = [...ws.state.gateways.values()].filter((g) =>
    workspace ? isWorkspaceComputer(g) : g.ownerMemberId === meId && !isWorkspaceComputer(g),
  );
  const [gatewayId, setGatewayId] = useState<string | null>(computers[0]?.id ?? null);
  const [funding, setFunding] = useState("");
  const [result, setResult] = useState<string | null>(null);

  const take = async () => {
    const answer = await run("take", () =>
      client.accept(transfer.id, {
        gatewayId,
        ...(workspace ? { funding: funding.trim() } : {}),
      }),
    );
    if (!answer) return;
    if (answer.agent) ws.upsertMember(answer.agent);
    setResult(takeOverResult(workspace, answer));
    onTaken();
  };

  const none = workspace ? "No workspace computer yet" : "Choose later";
  const options = computers.length
    ? computers.map((g) => ({
        value: g.id,
        label: g.online === true ? g.name : isolated`${g.name} (offline)`,
      }))
    : [{ value: "", label: none }];

  const footer = result ? (
    <Button onClick={onClose}>Done</Button>
  ) : (
    <>
      <Button variant="ghost" onClick={onClose}>
        Cancel
      </Button>
      <Button
        disabled={busy !== null || !canTakeOver(workspace, gatewayId, funding)}
        onClick={() => void take()}
      >
        Take it over
      </Button>
    </>
  );

  return (
    <Modal
      width={500}
      header={`Take over ${agentName}`}
      onClose={onClose}
      footer={footer}
      closeOnScrim={false}
    >
      <div className="pm-take-over">
        {result ? (
          <p role="status">{result}</p>
        ) : (
          <>
            <p className="pm-take-over__lead">{takeOverLead(workspace)}</p>
            <Field label={workspace ? "Workspace computer" : "Your computer"}>
              <Select
                aria-label={workspace ? "Workspace computer" : "Your computer"}
                options={options}
                value={gatewayId ?? ""}
                disabled={computers.length === 0}
                onChange={(e) => setGatewayId(e.target.value || null)}
              />
            </Field>
            {workspace && (
              <Field label="Paid for by">
                <TextInput
                  value={funding}
                  placeholder="The company's Anthropic API key on the office server"
                  onChange={(e) => setFunding(e.target.value)}
                />
              </Field>
            )}
          </>
        )}
      </div>
    </Modal>
  );
}
