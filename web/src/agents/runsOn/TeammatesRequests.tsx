// How teammates' requests to the viewer's shared agent run; each choice is saved at once.
import { useState } from "react";
import { hasFeature } from "../../lib/api/features";
import { useWorkspace } from "../../lib/live";
import { Banner, Choices, Toggle } from "../../ui";
import { agentRecord, gatewayInfo, type ExecutionProfile } from "../admin/types";
import { useAction } from "../useAction";
import { runtimeEntry } from "./options";
import { profileChoices, profileProblem } from "./profiles";
import "./runsOn.css";

/**
 * Shown to the owner of a shared agent that isn't premade, when the workspace has
 * execution profiles; nothing otherwise.
 */
export function TeammatesRequests({ agentId }: { agentId: string }) {
  const ws = useWorkspace();
  const { busy, run } = useAction();
  const [pending, setPending] = useState<ExecutionProfile | null>(null);
  const agent = ws.member(agentId);
  if (!agent) return null;
  const record = agentRecord(agent);
  const owns = !!ws.me && record.ownerMemberId === ws.me.id;
  const shared = !!record.shareMode && record.shareMode !== "private";
  if (!owns || !shared || record.job || !hasFeature(ws.state.workspace, "execution-profiles")) {
    return null;
  }

  const gateway = record.gatewayId ? ws.state.gateways.get(record.gatewayId) : undefined;
  const entry = gateway ? runtimeEntry(gatewayInfo(gateway), record.runtime) : undefined;
  const profile = pending ?? record.sharedProfile;
  const problem = profileProblem(profile, entry, gateway?.name ?? null);

  const save = async (fields: Record<string, unknown>, done: string) => {
    const member = await run("save", () => ws.api.updateAgent(agentId, fields), done);
    if (member) ws.upsertMember(member);
  };
  const choose = async (id: string) => {
    setPending(id as ExecutionProfile);
    await save({ sharedProfile: id }, "Saved");
    setPending(null);
  };

  return (
    <section className="pm-teammates" aria-labelledby={`${agentId}-teammates`}>
      <div>
        <h4 className="pm-teammates__title" id={`${agentId}-teammates`}>
          When a teammate's request runs
        </h4>
        <p className="pm-teammates__sub">Your own requests always run with your setup.</p>
      </div>
      <Choices
        options={profileChoices(entry, !!gateway).map((o) => ({ ...o, disabled: busy !== null }))}
        value={profile}
        onChange={(id) => void choose(id)}
      />
      {problem && <Banner tone="warning">{problem}</Banner>}
      {profile !== "owner_environment" && (
        <Toggle
          label="Share its own MCP servers"
          detail="The MCP servers added to this agent in Pellmora, with their secrets, reach teammates' requests too."
          checked={record.sharedTools}
          disabled={busy !== null}
          onChange={(sharedTools) =>
            void save(
              { sharedTools },
              sharedTools ? "Its MCP servers are shared" : "Its MCP servers are yours only",
            )
          }
        />
      )}
    </section>
  );
}
