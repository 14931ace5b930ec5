// Entries a relay adds to messages' "More actions" menu; picking one sends it that message.
import { TextInput } from "../../ui";
import type { RelayMessageAction } from "../types";
import { CardSection, DraftFoot, RemoveRow, useDraftRows, type CardContext } from "./cardParts";
import {
  ACTION_ID_MAX,
  ACTION_LABEL_MAX,
  actionsSavable,
  canAddAction,
  cleanActionId,
  isOwnRelay,
} from "./cardLogic";

export function ActionsSection({ ctx }: { ctx: CardContext }) {
  const { relay } = ctx;
  if (!ctx.full || !ctx.messageActions) return null;
  if (!isOwnRelay(relay)) {
    if (relay.messageActions.length === 0) return null;
    return (
      <CardSection name="actions" title="Message actions">
        <p className="pm-relay-item__muted">
          {relay.messageActions.map((a) => `“${a.label}”`).join(", ")}
        </p>
      </CardSection>
    );
  }
  if (!relay.permissions.includes("message-actions")) return null;
  return <ActionsForm key={JSON.stringify(relay.messageActions)} ctx={ctx} />;
}

function ActionsForm({ ctx }: { ctx: CardContext }) {
  const { relay, api, run, busy } = ctx;
  const { rows, edit, add, remove } = useDraftRows<RelayMessageAction>(relay.messageActions);
  const actions = rows.map(({ id, label }) => ({ id, label: label.trim() }));
  const save = () =>
    run(() => api.setMessageActions(relay.id, actions), {
      relay: ctx.fromAnswer,
      done: "Message actions saved",
    });
  return (
    <CardSection
      name="actions"
      title="Message actions"
      hint="Up to 5 entries in messages' More actions menu, in the rooms it's in. Choosing one sends it that message. Its webhook gets the id."
    >
      {!relay.eventUrl && (
        <p className="pm-relay-item__note">
          Give it a webhook URL first: that's where they go, and they don't show until then.
        </p>
      )}
      {rows.length > 0 && (
        <ul className="pm-relay-item__rows">
          {rows.map((r) => (
            <li key={r.key} className="pm-relay-item__edit-row" data-kind="action">
              <TextInput
                aria-label="What the menu says"
                placeholder="File an issue"
                maxLength={ACTION_LABEL_MAX}
                value={r.label}
                onChange={(e) => edit(r.key, { label: e.target.value })}
              />
              <TextInput
                aria-label="Action id"
                placeholder="file-issue"
                mono
                maxLength={ACTION_ID_MAX}
                value={r.id}
                onChange={(e) => edit(r.key, { id: cleanActionId(e.target.value) })}
              />
              <RemoveRow
                label={r.label.trim() ? `Remove “${r.label.trim()}”` : "Remove this action"}
                onClick={() => remove(r.key)}
              />
            </li>
          ))}
        </ul>
      )}
      <DraftFoot
        addLabel="Add an action"
        canAdd={canAddAction(rows)}
        onAdd={() => add({ id: "", label: "" })}
        saveLabel="Save actions"
        canSave={!busy && actionsSavable(actions, relay.messageActions)}
        onSave={() => void save()}
      />
    </CardSection>
  );
}
