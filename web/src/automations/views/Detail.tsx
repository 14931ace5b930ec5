// One automation in full: what needs a look, what can be done to it, what it does, its budget,
// its webhook, its runs and its revisions.
import { useState } from "react";
import { useWorkspace } from "../../lib/live";
import { Button, ConfirmButton, Icon, IconButton } from "../../ui";
import { destinationLabel, type Automation, type Secrets } from "../types";
import { agentDetail, lockNote, runsForText, sessionText, whenDetail } from "../detail";
import {
  attention,
  attentionAdvice,
  budgetMeter,
  failureLimitText,
  manualPauseNote,
  statusPill,
  zoneTime,
} from "../status";
import { automationListsFor } from "../useAutomations";
import { useClient } from "./useClient";
import { useLiveWorkspace } from "../../lib/live";
import { DetailRevisions } from "./DetailRevisions";
import { DetailRuns } from "./DetailRuns";
import { DetailWebhook } from "./DetailWebhook";
import { AutomationEditor } from "./Editor";
import { useAgentExists } from "./needing";
import { Bolt, PillBadge, RoomName } from "./parts";
import { useAutomationActions, type AutomationActions } from "./useActions";

export interface DetailProps {
  automation: Automation;
  focusRunId: string | null;
  onClose(): void;
}

type Editing = { secrets: Secrets | null } | null;

export function AutomationDetail({ automation: a, focusRunId, onClose }: DetailProps) {
  const ws = useWorkspace();
  const actions = useAutomationActions();
  const [editing, setEditing] = useState<Editing>(null);
  const agentExists = useAgentExists();
  const look = attention(a, agentExists);
  const pill = statusPill(a, agentExists);
  const room = ws.state.conversations.get(a.roomId) ?? ws.state.archived.get(a.roomId);
  const mark = look ? "attention" : a.paused ? "paused" : null;

  return (
    <aside className="pm-auto-detail" aria-label={a.name}>
      <header className="pm-auto-detail__head">
        <Bolt mark={mark} />
        <h2>{a.name}</h2>
        <PillBadge pill={pill} />
        <span className="pm-auto-detail__where">
          {room && <RoomName name={room.name ?? ""} isPrivate={!!room.private} />} · Revision{" "}
          {a.revision}
        </span>
        <IconButton icon="x" label="Close" onClick={onClose} />
      </header>
      <div className="pm-auto-detail__body">
        <Notice automation={a} look={look} />
        {a.canEdit ? (
          <DetailActions
            automation={a}
            actions={actions}
            onEdit={() => setEditing({ secrets: null })}
            onDeleted={onClose}
          />
        ) : (
          <p className="pm-auto-lock">
            <Icon name="lock" size={13} />
            {lockNote(ws.member(a.createdBy)?.displayName ?? null)}
          </p>
        )}
        <WhatItDoes automation={a} />
        {a.budget && <BudgetMeterView automation={a} />}
        {a.canEdit && a.webhook && (
          <DetailWebhook
            automation={a}
            actions={actions}
            onSecrets={(secrets) => setEditing({ secrets })}
          />
        )}
        <DetailRuns
          automation={a}
          focusRunId={focusRunId}
          onRunEnded={() => void actions.refresh(a.id)}
        />
        <DetailRevisions automation={a} actions={actions} />
      </div>
      {editing && (
        <AutomationEditor
          automation={a}
          secrets={editing.secrets}
          onClose={() => setEditing(null)}
        />
      )}
    </aside>
  );
}

function Notice({ automation: a, look }: { automation: Automation; look: string | null }) {
  const ws = useWorkspace();
  if (look) {
    const advice = attentionAdvice(a);
    return (
      <p className="pm-auto-notice" data-tone="attention" role="status">
        <Icon name="triangle-alert" size={14} />
        {advice ? `${look}. ${advice}` : look}
      </p>
    );
  }
  if (a.paused && (!a.pausedReason || a.pausedReason === "manual")) {
    const by = a.pausedBy ? ws.displayName(a.pausedBy) : null;
    return (
      <p className="pm-auto-notice" role="status">
        {manualPauseNote(by, a.pausedAt)}
      </p>
    );
  }
  return null;
}

function DetailActions({
  automation: a,
  actions,
  onEdit,
  onDeleted,
}: {
  automation: Automation;
  actions: AutomationActions;
  onEdit(): void;
  onDeleted(): void;
}) {
  const client = useClient();
  const live = useLiveWorkspace();
  const remove = async () => {
    const ok = await actions.act(
      () => client.remove(a.id),
      () => `Deleted ${a.name}`,
    );
    if (ok) {
      automationListsFor(live).remove(a.id);
      onDeleted();
    }
  };
  return (
    <div className="pm-auto-actions">
      <Button
        size="sm"
        variant="primary"
        icon="play"
        disabled={actions.busy || a.paused}
        title={a.paused ? "Resume it first" : undefined}
        onClick={() => void actions.runNow(a)}
      >
        Run now
      </Button>
      <Button
        size="sm"
        variant="secondary"
        disabled={actions.busy}
        title="Runs it now, but keeps its answer in its history instead of posting it."
        onClick={() => void actions.runNow(a, true)}
      >
        Try it once
      </Button>
      <Button
        size="sm"
        variant="secondary"
        disabled={actions.busy}
        onClick={() => void actions.setPaused(a, !a.paused)}
      >
        {a.paused ? "Resume" : "Pause"}
      </Button>
      <Button size="sm" variant="secondary" disabled={actions.busy} onClick={onEdit}>
        Edit
      </Button>
      <ConfirmButton
        confirmLabel="Delete it"
        disabled={actions.busy}
        onConfirm={() => void remove()}
      >
        Delete
      </ConfirmButton>
    </div>
  );
}

function WhatItDoes({ automation: a }: { automation: Automation }) {
  const ws = useWorkspace();
  const agent = a.agentId ? ws.member(a.agentId) : undefined;
  const present = agent && !agent.removedAt ? agent : null;
  const agentText = agentDetail(
    present?.displayName ?? null,
    !!present && !ws.agentOnline(present.id),
  );
  const next = zoneTime(a.nextRunAt, a.timeZone);
  const rows: [string, string][] = [
    ["Agent", agentText],
    ["Runs for", runsForText(ws.displayName(a.createdBy))],
    ["When", whenDetail(a)],
    ...(next ? ([["Next run", next]] as [string, string][]) : []),
    ["Answers go to", destinationLabel(a.destination)],
    ["Session", sessionText(a.keepSession)],
    ["Pauses after", failureLimitText(a)],
  ];
  return (
    <section className="pm-auto-section" aria-label="What it does">
      <h3 className="pm-auto-h">What it does</h3>
      <dl className="pm-auto-facts">
        {rows.map(([term, value]) => (
          <div key={term}>
            <dt>{term}</dt>
            <dd>{value}</dd>
          </div>
        ))}
      </dl>
      <pre className="pm-auto-text pm-auto-instructions">{a.instructions}</pre>
    </section>
  );
}

function BudgetMeterView({ automation: a }: { automation: Automation }) {
  const meter = budgetMeter(a.budget!, a.budgetUse);
  return (
    <section className="pm-auto-section" aria-label="Budget">
      <h3 className="pm-auto-h">Budget</h3>
      <div className="pm-auto-meter" data-over={meter.over || undefined}>
        <div className="pm-auto-meter__fill" style={{ width: `${meter.percent}%` }} />
      </div>
      <p className="pm-auto-hint">
        {meter.over ? (
          <>
            <strong>{meter.heading}</strong>:{" "}
          </>
        ) : (
          meter.heading
        )}
        {meter.used}. {meter.action}
      </p>
    </section>
  );
}
