// "The workspace's computer" switch of a computer card, saved at once.
import { useEffect, useState } from "react";
import { hasFeature } from "../../lib/api/features";
import { useWorkspace } from "../../lib/live";
import { Toggle } from "../../ui";
import { useOwnershipClient } from "../clients/ownership";
import { useAction } from "../useAction";
import { isWorkspaceComputer } from "./phrases";

export function WorkspaceComputerSwitch({ gatewayId }: { gatewayId: string }) {
  const ws = useWorkspace();
  const client = useOwnershipClient();
  const { busy, run } = useAction();
  // What was just chosen, until the computer's update from the server says so too.
  const [chosen, setChosen] = useState<boolean | null>(null);
  const gateway = ws.state.gateways.get(gatewayId);
  const marked = !!gateway && isWorkspaceComputer(gateway);
  useEffect(() => {
    if (chosen === marked) setChosen(null);
  }, [chosen, marked]);
  if (!gateway || !hasFeature(ws.state.workspace, "agent-ownership")) return null;
  // Lending a computer to the workspace is its owner's choice.
  if (!ws.me || gateway.ownerMemberId !== ws.me.id) return null;

  const change = async (on: boolean) => {
    setChosen(on);
    const done = await run("workspace", async () => {
      await client.workspaceComputer(gatewayId, on);
      return true;
    });
    if (!done) setChosen(null);
  };

  return (
    <Toggle
      label="The workspace's computer"
      detail="Workspace agents run here, paid for as each one says, with nobody's personal setup. Your own agents can't move here."
      checked={chosen ?? marked}
      disabled={busy !== null}
      onChange={(on) => void change(on)}
    />
  );
}
