// The owner's Sharing section: who can mention the agent, with whom it is shared and how, and
// whether others' requests wait; then, for an agent that isn't premade, how teammates'
// requests run, pausing, backup approvers, approvals in advance and owner access.
import { useState } from "react";
import { hasFeature } from "../../lib/api/features";
import type { Member } from "../../lib/api/types";
import { useWorkspace } from "../../lib/live";
import { Avatar, Choices, personAvatar, Select } from "../../ui";
import { agentRecord, type AgentRecord } from "../admin/types";
import { SaveBar, unsavedText } from "../draft";
import { runtimeName, TeammatesRequests } from "../runsOn";
import type { AgentSectionViewProps } from "../settings";
import { useAction } from "../useAction";
import { AdvanceApprovals } from "./AdvanceApprovals";
import { BackupApprovers } from "./BackupApprovers";
import { OwnerAccess } from "./OwnerAccess";
import { PausePart } from "./PausePart";
import {
  approvalChoices,
  approvesOthers,
  followSaved,
  modeChoices,
  PERSON_ACCESS,
  sharingBody,
  sharingChanges,
  sharingFormOf,
  sharingLead,
  withPerson,
  type PersonAccess,
  type ShareMode,
  type SharingForm,
} from "./rules";
import "../admin/admin.css";
import "./sharing.css";

export function SharingSection({ agentId }: AgentSectionViewProps) {
  const ws = useWorkspace();
  const agent = ws.member(agentId);
  if (!agent) return null;
  const record = agentRecord(agent);
  const features = ws.state.workspace;
  const later = !record.job;
  const approves = approvesOthers(record);
  return (
    <div className="pm-sharing">
      <WhoCanMention key={agentId} agent={agent} record={record} />
      {later && (
        <>
          <TeammatesRequests agentId={agentId} />
          {hasFeature(features, "pause") && <PausePart agent={agent} />}
          {approves && hasFeature(features, "backup-approvers") && (
            <BackupApprovers key={`backup-${agentId}`} agentId={agentId} />
          )}
          {approves && hasFeature(features, "access-policies") && (
            <AdvanceApprovals key={`advance-${agentId}`} agentId={agentId} record={record} />
          )}
          {hasFeature(features, "owner-access") && (
            <OwnerAccess agentId={agentId} record={record} />
          )}
        </>
      )}
    </div>
  );
}

function WhoCanMention({ agent, record }: { agent: Member; record: AgentRecord }) {
  const ws = useWorkspace();
  const { busy, run } = useAction();
  const saved = sharingFormOf(record);
  const [state, setState] = useState<{ basis: SharingForm; form: SharingForm }>(() => ({
    basis: saved,
    form: saved,
  }));
  // When the saved sharing changes (saved here or elsewhere), the form follows it.
  let { form } = state;
  if (JSON.stringify(state.basis) !== JSON.stringify(saved)) {
    form = followSaved(state.basis, saved, form);
    setState({ basis: saved, form });
  }
  const set = (fields: Partial<SharingForm>) =>
    setState((now) => ({ ...now, form: { ...now.form, ...fields } }));

  const count = sharingChanges(saved, form);
  const gateway = record.gatewayId ? ws.state.gateways.get(record.gatewayId) : undefined;
  const others = ws.people.filter((p) => p.id !== ws.me?.id && p.id !== record.ownerMemberId);
  const workspace = ws.state.workspace?.name ?? "the workspace";

  const save = async () => {
    const member = await run(
      "share",
      () => ws.api.shareAgent<Member>(agent.id, sharingBody(form)),
      "Sharing saved",
    );
    if (member && typeof member === "object" && "id" in member) ws.upsertMember(member);
  };

  return (
    <>
      <header className="pm-admin-head">
        <h3 className="pm-admin-title">Sharing</h3>
        <p className="pm-admin-lead">
          {sharingLead(
            gateway?.name ?? null,
            runtimeName(record.runtime, record.acp),
            record.accessLevel,
          )}
        </p>
      </header>
      <Choices
        legend="Who can mention it"
        options={modeChoices(workspace)}
        value={form.mode}
        onChange={(mode) => set({ mode: mode as ShareMode })}
      />
      {form.mode === "people" && (
        <section className="pm-sharing__group" aria-labelledby={`${agent.id}-people`}>
          <h4 className="pm-sharing__title" id={`${agent.id}-people`}>
            People
          </h4>
          {others.length === 0 ? (
            <p className="pm-admin-note">Nobody else is in this workspace yet.</p>
          ) : (
            <ul className="pm-admin-list">
              {others.map((p) => (
                <li key={p.id} className="pm-sharing__person">
                  <Avatar {...personAvatar(p)} size={28} />
                  <span className="pm-sharing__name">{p.displayName}</span>
                  <Select
                    aria-label={`${p.displayName}'s access`}
                    options={PERSON_ACCESS}
                    value={form.people[p.id] ?? "none"}
                    onChange={(e) =>
                      set({ people: withPerson(form.people, p.id, e.target.value as PersonAccess) })
                    }
                  />
                </li>
              ))}
            </ul>
          )}
        </section>
      )}
      {form.mode !== "private" && (
        <Choices
          legend={
            <>
              When someone else asks
              <span className="pm-sharing__legend-sub">
                You can always see who asked, in the thread.
              </span>
            </>
          }
          options={approvalChoices(record.accessLevel)}
          value={form.requireApproval ? "ask" : "now"}
          onChange={(id) => set({ requireApproval: id === "ask" })}
        />
      )}
      {count > 0 && (
        <SaveBar
          text={unsavedText(count)}
          saveLabel="Save sharing"
          saving={busy === "share"}
          onDiscard={() => setState({ basis: saved, form: saved })}
          onSave={() => void save()}
        />
      )}
    </>
  );
}
