// A saved connection: what it is and reaches, its saved key names, who has it, and how much
// it's used. Managers switch it, edit it, remove it, and grant or take it.
import { useState } from "react";
import { errorText } from "../../../lib/api";
import { firstName, useWorkspace } from "../../../lib/live";
import { Badge, Button, ConfirmButton, Icon, IconButton, useToast, Isolate } from "../../../ui";
import { draftFromConnection, switchedDefinition } from "../definition";
import { connectionIcon, connectionTarget, kindChip, plural } from "../rules";
import type { Connection, Grant } from "../types";
import { ConnectionForm } from "./ConnectionForm";
import { editKey, useSection } from "./context";
import { GrantForm } from "./GrantForm";
import { UsageList } from "./UsageList";
import { isolated } from "../../../lib/bidi";

export const REMOVED_AGENT = "Removed agent";

export function ConnectionCard({ connection }: { connection: Connection }) {
  const section = useSection();
  if (section.editing === connection.id) return <EditConnection connection={connection} />;
  return <SavedCard connection={connection} />;
}

function EditConnection({ connection }: { connection: Connection }) {
  const { overview, draft, setDraft, dropDraft, stopEdit, save, templateOf } = useSection();
  const key = editKey(connection.id);
  const current = draft(key) ?? draftFromConnection(connection, overview.templates);
  const template = templateOf(current.template);
  return (
    <ConnectionForm
      draft={current}
      onChange={(next) => setDraft(key, next)}
      template={template}
      title={`Edit ${connection.name}`}
      adding={false}
      onSubmit={() => save({ key, draft: current, template, existing: connection })}
      onCancel={() => {
        dropDraft(key);
        stopEdit();
      }}
    />
  );
}

function SavedCard({ connection: c }: { connection: Connection }) {
  const { client, overview, reload, startEdit } = useSection();
  const toast = useToast();
  const [busy, setBusy] = useState(false);
  const [granting, setGranting] = useState(false);
  const [usage, setUsage] = useState(false);
  const manage = overview.canManage;
  const keys = [...(c.env ?? []), ...(c.headers ?? [])].map((k) => k.key);

  const act = async (work: () => Promise<unknown>, done: string) => {
    setBusy(true);
    try {
      await work();
      toast(done);
      await reload();
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
    } finally {
      setBusy(false);
    }
  };

  const setEnabled = (on: boolean) =>
    void act(
      () => client.update(c.id, switchedDefinition(c, overview.templates, on)),
      on ? isolated`${c.name} is on` : isolated`${c.name} is off: no run gets it`,
    );

  return (
    <article className="pm-conn-card" aria-label={c.name} data-enabled={c.enabled}>
      <header className="pm-conn-card__head">
        <Icon name={connectionIcon(c)} size={18} className="pm-conn-card__icon" />
        <span className="pm-conn-card__name">{c.name}</span>
        <Badge tone="neutral">{kindChip(c)}</Badge>
        {!c.enabled && <Badge tone="warning">off</Badge>}
        {manage && (
          <span className="pm-conn-card__actions">
            <input
              type="checkbox"
              role="switch"
              className="pm-toggle__switch"
              aria-label={`Use ${c.name}`}
              checked={c.enabled}
              disabled={busy}
              onChange={(e) => setEnabled(e.target.checked)}
            />
            <IconButton
              icon="pencil"
              size="sm"
              label={`Edit ${c.name}`}
              disabled={busy}
              onClick={() => startEdit(c)}
            />
            <ConfirmButton
              size="sm"
              variant="ghost"
              icon="trash-2"
              confirmLabel="Remove it from every agent"
              disabled={busy}
              onConfirm={() => void act(() => client.remove(c.id), isolated`${c.name} is removed`)}
            >
              Remove
            </ConfirmButton>
          </span>
        )}
      </header>
      {c.description && <p className="pm-conn-card__about">{c.description}</p>}
      <code className="pm-conn-card__target">{connectionTarget(c)}</code>
      {keys.length > 0 && (
        <p className="pm-conn-card__keys">
          {keys.join(", ")}: saved, never shown{c.kind === "api" ? " · stays on the server" : ""}
        </p>
      )}
      <Grants connection={c} busy={busy} act={act} />
      {manage &&
        (granting ? (
          <GrantForm connection={c} onClose={() => setGranting(false)} />
        ) : (
          <Button size="sm" variant="secondary" icon="user-plus" onClick={() => setGranting(true)}>
            Grant to an agent
          </Button>
        ))}
      {manage && (
        <div className="pm-conn-card__usage">
          <span>
            {c.uses30d > 0
              ? `${plural(c.uses30d, "use", "uses")} in 30 days`
              : "Not used in 30 days"}
          </span>
          <Button size="sm" variant="ghost" onClick={() => setUsage(!usage)} aria-expanded={usage}>
            {usage ? "Hide usage" : "Usage"}
          </Button>
        </div>
      )}
      {manage && usage && <UsageList connectionId={c.id} />}
    </article>
  );
}

function Grants({
  connection: c,
  busy,
  act,
}: {
  connection: Connection;
  busy: boolean;
  act(work: () => Promise<unknown>, done: string): Promise<void>;
}) {
  const ws = useWorkspace();
  const { client, overview } = useSection();
  const manage = overview.canManage;
  if (c.grants.length === 0)
    return (
      <p className="pm-conn__muted">
        {manage ? "Not granted to any agent yet" : "None of your agents has it"}
      </p>
    );
  const agentName = (g: Grant) => ws.member(g.agentId)?.displayName ?? REMOVED_AGENT;
  const ownerName = (g: Grant) => {
    const owner = ws.member(g.agentId)?.agent?.ownerMemberId;
    return firstName(owner ? ws.member(owner)?.displayName : null);
  };
  return (
    <div className="pm-conn-card__grants">
      <span className="pm-field__label">Granted to</span>
      <ul>
        {c.grants.map((g) => (
          <li key={g.agentId} className="pm-conn-grant">
            <span className="pm-conn-grant__agent">{agentName(g)}</span>
            <span className="pm-conn-grant__rooms">
              {g.rooms.length ? g.rooms.map((r) => r.label).join(", ") : "everywhere"}
            </span>
            {g.status === "awaiting_owner" && (
              <span
                className="pm-conn-grant__waits"
                title="It runs a command on its owner's computer: they allow it in the agent's Tools section."
              >
                waits for <Isolate>{ownerName(g)}</Isolate>
              </span>
            )}
            {manage && (
              <IconButton
                icon="x"
                size="sm"
                label={`Take ${c.name} from ${agentName(g)}`}
                disabled={busy}
                onClick={() =>
                  void act(
                    () => client.revoke(c.id, g.agentId),
                    isolated`${agentName(g)} no longer has ${c.name}`,
                  )
                }
              />
            )}
          </li>
        ))}
      </ul>
    </div>
  );
}
