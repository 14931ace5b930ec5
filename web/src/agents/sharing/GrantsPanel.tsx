// "Permissions you've granted": what the agent may do in its owner's words, with an end date
// or none; those who manage it add, edit and remove them.
import { useCallback, useState } from "react";
import { startOfDay } from "../../lib/dates";
import { firstName, useWorkspace } from "../../lib/live";
import {
  Button,
  ConfirmButton,
  DayPicker,
  Field,
  TextArea,
  useFieldControl,
  Isolate,
} from "../../ui";
import { useToolsClient, type Grant } from "../clients/tools";
import { useAction } from "../useAction";
import { GRANT_MAX, grantDay, grantDetail, grantEnd, type ListedGrant } from "./grants";
import { useAgentList } from "./useAgentList";
import "../admin/admin.css";
import "./sharing.css";

interface Editing {
  /** The grant being edited; none for a new one. */
  id: string | null;
  text: string;
  day: Date | null;
}

export function GrantsPanel({ agentId }: { agentId: string }) {
  // A form half-filled for one agent doesn't carry over to the next.
  return <Grants key={agentId} agentId={agentId} />;
}

function Grants({ agentId }: { agentId: string }) {
  const ws = useWorkspace();
  const client = useToolsClient();
  const { busy, run } = useAction();
  const load = useCallback((id: string) => client.grants(id) as Promise<ListedGrant[]>, [client]);
  const { items, setItems } = useAgentList(agentId, load);
  const [editing, setEditing] = useState<Editing | null>(null);
  const agent = ws.member(agentId);
  if (!agent) return null;
  const name = agent.displayName;
  const editor = ws.canManageAgent(agentId);

  const put = (grant: Grant) =>
    setItems((now) => {
      const list = now ?? [];
      return list.some((g) => g.id === grant.id)
        ? list.map((g) => (g.id === grant.id ? grant : g))
        : [...list, grant];
    });
  const save = async (form: Editing) => {
    const body = { text: form.text.trim(), expiresAt: grantEnd(form.day) };
    const grant = await run("save", () =>
      form.id ? client.updateGrant(agentId, form.id, body) : client.addGrant(agentId, body),
    );
    if (grant) {
      put(grant);
      setEditing(null);
    }
  };
  const remove = async (grant: ListedGrant) => {
    const done = await run(`remove-${grant.id}`, () =>
      client.removeGrant(agentId, grant.id).then(() => true),
    );
    if (done) setItems((now) => now && now.filter((g) => g.id !== grant.id));
  };
  const creator = (id: string | null | undefined) => {
    const member = ws.member(id);
    return member ? firstName(member.displayName) : "";
  };

  return (
    <section className="pm-grants" aria-labelledby={`${agentId}-grants`}>
      <div className="pm-grants__head">
        <h4 className="pm-sharing__title" id={`${agentId}-grants`}>
          Permissions you've granted
        </h4>
        <p className="pm-sharing__sub">
          What <Isolate>{name}</Isolate> may do, in your words: it reads these as its owner's word,
          and can't change them. This tells it what it may do; to let it run a command, also allow
          the command in What it can do.
        </p>
      </div>
      {items === null ? (
        <p className="pm-admin-waiting" role="status">
          Loading…
        </p>
      ) : items.length === 0 ? (
        <p className="pm-admin-note">
          None yet. When <Isolate>{name}</Isolate> asks for access, you can grant it from its card,
          or add one here.
        </p>
      ) : (
        <ul className="pm-admin-list" aria-label="Permissions you've granted">
          {items.map((g) =>
            editing?.id === g.id ? (
              <li key={g.id} className="pm-sharing__row">
                <GrantForm
                  form={editing}
                  onChange={setEditing}
                  onCancel={() => setEditing(null)}
                  onSave={() => void save(editing)}
                  saving={busy === "save"}
                />
              </li>
            ) : (
              <li key={g.id} className="pm-sharing__row">
                <span className="pm-sharing__row-text">
                  <span className="pm-grants__text">{g.text}</span>
                  <span className="pm-sharing__detail">{grantDetail(g, creator(g.createdBy))}</span>
                </span>
                {editor && (
                  <span className="pm-sharing__row-actions">
                    <Button
                      size="sm"
                      variant="ghost"
                      disabled={busy !== null}
                      onClick={() =>
                        setEditing({ id: g.id, text: g.text, day: grantDay(g.expiresAt) })
                      }
                    >
                      Edit
                    </Button>
                    <ConfirmButton
                      variant="ghost"
                      disabled={busy !== null}
                      confirmLabel="Remove this permission"
                      onConfirm={() => void remove(g)}
                    >
                      Remove
                    </ConfirmButton>
                  </span>
                )}
              </li>
            ),
          )}
        </ul>
      )}
      {editor &&
        (editing && editing.id === null ? (
          <div className="pm-sharing__form">
            <GrantForm
              form={editing}
              onChange={setEditing}
              onCancel={() => setEditing(null)}
              onSave={() => void save(editing)}
              saving={busy === "save"}
            />
          </div>
        ) : (
          <div>
            <Button
              size="sm"
              variant="secondary"
              icon="plus"
              disabled={items === null}
              onClick={() => setEditing({ id: null, text: "", day: null })}
            >
              Add a permission
            </Button>
          </div>
        ))}
    </section>
  );
}

interface GrantFormProps {
  form: Editing;
  onChange(form: Editing): void;
  onCancel(): void;
  onSave(): void;
  saving: boolean;
}

function GrantForm({ form, onChange, onCancel, onSave, saving }: GrantFormProps) {
  const [dayError, setDayError] = useState<string | null>(null);
  const ready = form.text.trim().length > 0 && !dayError;
  return (
    <div className="pm-grants__form">
      <Field label="Permission">
        <TextArea
          rows={2}
          maxLength={GRANT_MAX}
          placeholder="You may push to the staging branch of hollin-api."
          value={form.text}
          onChange={(e) => onChange({ ...form, text: e.target.value })}
        />
      </Field>
      <Field label="Until" error={dayError}>
        <div className="pm-grants__until">
          <UntilPicker
            label="Until"
            placeholder="No end date"
            value={form.day}
            min={startOfDay(new Date())}
            onInvalid={setDayError}
            onChange={(day) => onChange({ ...form, day })}
          />
          {form.day && (
            <Button size="sm" variant="ghost" onClick={() => onChange({ ...form, day: null })}>
              No end date
            </Button>
          )}
        </div>
      </Field>
      <div className="pm-sharing__actions">
        <Button size="sm" variant="ghost" onClick={onCancel} disabled={saving}>
          Cancel
        </Button>
        <Button
          size="sm"
          onClick={onSave}
          disabled={!ready || saving}
          aria-busy={saving || undefined}
        >
          {form.id ? "Save" : "Add permission"}
        </Button>
      </div>
    </div>
  );
}

/** The day picker, labelled by its field. */
function UntilPicker(props: Omit<Parameters<typeof DayPicker>[0], "id">) {
  const { id } = useFieldControl();
  return <DayPicker id={id} {...props} />;
}
