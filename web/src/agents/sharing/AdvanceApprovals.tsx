// Approved in advance: who may start the agent without waiting for its owner, where, for how
// long and how often, and what those runs may do.
import { useCallback, useState } from "react";
import { useWorkspace } from "../../lib/live";
import { Button, Field, Toggle } from "../../ui";
import type { AgentRecord } from "../admin/types";
import { FieldSelect } from "../runsOn/fields";
import { useAction } from "../useAction";
import {
  activePolicies,
  advanceBody,
  approvableIds,
  HOW_LONG,
  NEW_ADVANCE,
  policyDetail,
  RUNS_PER_DAY,
  takenBackText,
  type AccessPolicy,
  type AdvanceForm,
  type PolicyAllows,
} from "./advance";
import { sharesOf } from "./rules";
import { useAgentList } from "./useAgentList";

interface Props {
  agentId: string;
  record: AgentRecord;
}

export function AdvanceApprovals({ agentId, record }: Props) {
  const ws = useWorkspace();
  const { busy, run } = useAction();
  const load = useCallback((id: string) => ws.api.accessPolicies<AccessPolicy[]>(id), [ws.api]);
  const { items, setItems, reload } = useAgentList(agentId, load);
  const rooms = new Map(ws.rooms.map((r) => [r.id, r.name]));
  const roomName = (id: string) =>
    rooms.get(id) ?? (ws.state.conversations.get(id)?.name as string | undefined);
  const shown = items ? activePolicies(items) : null;
  // Only those who can use it may be approved: everyone for "everyone", else those it's shared with.
  const approvable = approvableIds(
    record.shareMode,
    sharesOf(record.shares, record.ownerMemberId).map((s) => s.memberId),
    ws.people.map((p) => p.id),
    record.ownerMemberId,
  );

  const takeBack = async (policy: AccessPolicy) => {
    const answer = await run(
      `revoke-${policy.id}`,
      () => ws.api.revokeAccessPolicy<{ sentBackForApproval?: number }>(agentId, policy.id),
      (a) => takenBackText(a?.sentBackForApproval),
    );
    if (answer !== undefined) {
      setItems((now) => now && now.filter((p) => p.id !== policy.id));
      reload();
    }
  };

  return (
    <section className="pm-sharing__group" aria-labelledby={`${agentId}-advance`}>
      <h4 className="pm-sharing__title" id={`${agentId}-advance`}>
        Approved in advance
      </h4>
      <p className="pm-sharing__sub">
        Let someone start it while you're away, without waiting for you. Anything outside what you
        allow still waits. A command you marked for approval always asks.
      </p>
      {shown === null ? (
        <p className="pm-admin-waiting" role="status">
          Loading…
        </p>
      ) : shown.length === 0 ? (
        <p className="pm-admin-note">Nobody yet: everyone else's requests wait for you.</p>
      ) : (
        <ul className="pm-admin-list" aria-label="Approved in advance">
          {shown.map((p) => (
            <li key={p.id} className="pm-sharing__row">
              <span className="pm-sharing__row-text">
                <span className="pm-sharing__name">{ws.displayName(p.requesterId)}</span>
                <span className="pm-sharing__detail">{policyDetail(p, { roomName })}</span>
              </span>
              <Button
                size="sm"
                variant="ghost"
                disabled={busy !== null}
                onClick={() => void takeBack(p)}
              >
                Take back
              </Button>
            </li>
          ))}
        </ul>
      )}
      {approvable.length > 0 && (
        <ApproveForm agentId={agentId} approvable={approvable} onAdded={reload} />
      )}
    </section>
  );
}

const ALLOW_TOGGLES: readonly {
  key: Exclude<keyof PolicyAllows, "repositories">;
  label: string;
  detail?: string;
}[] = [
  {
    key: "edits",
    label: "Change files",
    detail: "Off: it reads only, and a task gets no working copy of its own.",
  },
  {
    key: "commands",
    label: "Run commands",
    detail: "Off: none of its command groups or shell permissions apply.",
  },
  { key: "web", label: "Use the web" },
  {
    key: "draftPr",
    label: "Open draft pull requests",
    detail:
      "For a task from a GitHub issue, as the workspace's GitHub App. Merging is never part of it.",
  },
];

interface FormProps {
  agentId: string;
  /** Who may be approved, its owner aside. */
  approvable: readonly string[];
  onAdded(): void;
}

function ApproveForm({ agentId, approvable, onAdded }: FormProps) {
  const ws = useWorkspace();
  const { busy, run } = useAction();
  const [form, setForm] = useState<AdvanceForm>(NEW_ADVANCE);
  const set = (fields: Partial<AdvanceForm>) => setForm((now) => ({ ...now, ...fields }));
  const setAllow = (key: keyof PolicyAllows, on: boolean) =>
    setForm((now) => ({ ...now, allows: { ...now.allows, [key]: on } }));

  const who = approvable.map((id) => ({ value: id, label: ws.displayName(id) }));
  const where = [
    { value: "", label: "Anywhere it's asked" },
    ...ws.rooms.filter((r) => r.joined).map((r) => ({ value: r.id, label: `Only in #${r.name}` })),
  ];

  const approve = async () => {
    const done = await run(
      "approve",
      () => ws.api.createAccessPolicy(agentId, advanceBody(form)).then(() => true),
      "They can start it without waiting now",
    );
    if (done) {
      setForm(NEW_ADVANCE);
      onAdded();
    }
  };

  return (
    <section className="pm-sharing__form" aria-labelledby={`${agentId}-approve`}>
      <h5 className="pm-sharing__form-title" id={`${agentId}-approve`}>
        Approve someone in advance
      </h5>
      <div className="pm-sharing__fields">
        <Field label="Who">
          <FieldSelect
            options={who}
            value={form.requesterId || undefined}
            placeholder="Choose someone it's shared with…"
            onChange={(e) => set({ requesterId: e.target.value })}
          />
        </Field>
        <Field label="Where">
          <FieldSelect
            options={where}
            value={form.roomId}
            onChange={(e) => set({ roomId: e.target.value })}
          />
        </Field>
        <Field label="How long">
          <FieldSelect
            options={HOW_LONG}
            value={String(form.days)}
            onChange={(e) => set({ days: Number(e.target.value) })}
          />
        </Field>
        <Field label="How many a day">
          <FieldSelect
            options={RUNS_PER_DAY}
            value={form.maxRunsPerDay === null ? "none" : String(form.maxRunsPerDay)}
            onChange={(e) =>
              set({ maxRunsPerDay: e.target.value === "none" ? null : Number(e.target.value) })
            }
          />
        </Field>
      </div>
      <Toggle
        label="Also when another agent asks it for them"
        detail="Off: only their own requests. On: one of your agents working for them may set this one off too."
        checked={form.allowDelegation}
        onChange={(allowDelegation) => set({ allowDelegation })}
      />
      <fieldset className="pm-sharing__allows">
        <legend className="pm-sharing__title">
          What its runs may do for them
          <span className="pm-sharing__legend-sub">
            Within its own settings: these only take away. Anything else they ask for waits for you.
          </span>
        </legend>
        {ALLOW_TOGGLES.map((t) => (
          <Toggle
            key={t.key}
            label={t.label}
            detail={t.detail}
            checked={form.allows[t.key] === true}
            onChange={(on) => setAllow(t.key, on)}
          />
        ))}
      </fieldset>
      <div className="pm-sharing__actions">
        <Button
          size="sm"
          disabled={!form.requesterId || busy !== null}
          onClick={() => void approve()}
        >
          Approve in advance
        </Button>
      </div>
    </section>
  );
}
