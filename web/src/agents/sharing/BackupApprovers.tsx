// Backup approvers: people who approve or decline others' requests to the agent while its
// owner is away, until the date picked.
import { useCallback, useState } from "react";
import { schedulePhrase, toDate } from "../../lib/dates";
import { useWorkspace } from "../../lib/live";
import { Button, Field } from "../../ui";
import { FieldSelect } from "../runsOn/fields";
import { useAction } from "../useAction";
import { BACKUP_DEFAULT_DAYS, BACKUP_FOR, backupEnd, type BackupApprover } from "./backup";
import { useAgentList } from "./useAgentList";

export function BackupApprovers({ agentId }: { agentId: string }) {
  const ws = useWorkspace();
  const { busy, run } = useAction();
  const load = useCallback((id: string) => ws.api.backupApprovers<BackupApprover[]>(id), [ws.api]);
  const { items, reload } = useAgentList(agentId, load);
  const [who, setWho] = useState("");
  const [days, setDays] = useState(BACKUP_DEFAULT_DAYS);
  const listed = new Set((items ?? []).map((a) => a.approverId));
  const choices = ws.people
    .filter((p) => p.id !== ws.me?.id && !listed.has(p.id))
    .map((p) => ({ value: p.id, label: p.displayName }));

  const add = async () => {
    const done = await run("add", () =>
      ws.api
        .addBackupApprover(agentId, { approverId: who, expiresAt: backupEnd(days) })
        .then(() => true),
    );
    if (done) {
      setWho("");
      setDays(BACKUP_DEFAULT_DAYS);
      reload();
    }
  };
  const remove = async (entry: BackupApprover) => {
    const done = await run("remove", () =>
      ws.api.removeBackupApprover(agentId, entry.id).then(() => true),
    );
    if (done) reload();
  };

  return (
    <section className="pm-sharing__group" aria-labelledby={`${agentId}-backup`}>
      <h4 className="pm-sharing__title" id={`${agentId}-backup`}>
        Backup approvers
      </h4>
      <p className="pm-sharing__sub">
        While you're away, they can approve or decline other people's requests to it, until the date
        you pick. Never their own requests, and nothing else of yours.
      </p>
      {items === null ? (
        <p className="pm-admin-waiting" role="status">
          Loading…
        </p>
      ) : items.length === 0 ? (
        <p className="pm-admin-note">Nobody: only you approve.</p>
      ) : (
        <ul className="pm-admin-list" aria-label="Backup approvers">
          {items.map((entry) => {
            const end = toDate(entry.expiresAt);
            return (
              <li key={entry.id} className="pm-sharing__row">
                <span className="pm-sharing__row-text">
                  <span className="pm-sharing__name">{ws.displayName(entry.approverId)}</span>
                  {end && <span className="pm-sharing__detail">Until {schedulePhrase(end)}</span>}
                </span>
                <Button
                  size="sm"
                  variant="ghost"
                  disabled={busy !== null}
                  onClick={() => void remove(entry)}
                >
                  Remove
                </Button>
              </li>
            );
          })}
        </ul>
      )}
      <div className="pm-sharing__add">
        <Field label="Who">
          <FieldSelect
            options={choices}
            value={who || undefined}
            placeholder="Choose someone…"
            disabled={choices.length === 0}
            onChange={(e) => setWho(e.target.value)}
          />
        </Field>
        <Field label="For how long">
          <FieldSelect
            options={BACKUP_FOR}
            value={String(days)}
            onChange={(e) => setDays(Number(e.target.value))}
          />
        </Field>
        <Button size="sm" disabled={!who || busy !== null} onClick={() => void add()}>
          Add
        </Button>
      </div>
    </section>
  );
}
