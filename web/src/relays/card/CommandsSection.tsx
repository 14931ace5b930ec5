// The slash commands a relay adds to the rooms it's in; each one is sent to its webhook.
import { TextInput } from "../../ui";
import type { RelayCommand } from "../types";
import { CardSection, DraftFoot, RemoveRow, useDraftRows, type CardContext } from "./cardParts";
import { cleanCommandName, commandListText, commandsSavable, isOwnRelay } from "./cardLogic";

export function CommandsSection({ ctx }: { ctx: CardContext }) {
  const { relay } = ctx;
  if (!ctx.full) return null;
  if (!isOwnRelay(relay)) {
    if (relay.commands.length === 0) return null;
    return (
      <CardSection name="commands" title="Commands">
        <p className="pm-relay-item__muted">{commandListText(relay.commands)}</p>
      </CardSection>
    );
  }
  if (!relay.permissions.includes("commands")) return null;
  return <CommandsForm key={JSON.stringify(relay.commands)} ctx={ctx} />;
}

function CommandsForm({ ctx }: { ctx: CardContext }) {
  const { relay, api, run, busy } = ctx;
  const { rows, edit, add, remove } = useDraftRows<RelayCommand>(relay.commands);
  const commands = rows.map(({ name, usage, description }) => ({ name, usage, description }));
  const save = () =>
    run(() => api.setCommands(relay.id, commands), {
      relay: ctx.fromAnswer,
      done: "Commands saved",
      failed: (message) => `Not saved: ${message}`,
    });
  return (
    <CardSection
      name="commands"
      title="Commands"
      hint="In the / menu of the rooms it's in. Each is sent to its webhook; it answers in the room, or only to whoever ran it."
    >
      {!relay.eventUrl && (
        <p className="pm-relay-item__note">
          Give it a webhook URL first: that's where commands go.
        </p>
      )}
      {rows.length > 0 && (
        <ul className="pm-relay-item__rows">
          {rows.map((r) => (
            <li key={r.key} className="pm-relay-item__edit-row" data-kind="command">
              <span className="pm-relay-item__slash" aria-hidden>
                /
              </span>
              <TextInput
                aria-label="Command name"
                placeholder="deploy"
                mono
                value={r.name}
                onChange={(e) => edit(r.key, { name: cleanCommandName(e.target.value) })}
              />
              <TextInput
                aria-label="What it takes"
                placeholder="[branch]"
                value={r.usage ?? ""}
                onChange={(e) => edit(r.key, { usage: e.target.value })}
              />
              <TextInput
                aria-label="What it does"
                placeholder="What it does"
                value={r.description ?? ""}
                onChange={(e) => edit(r.key, { description: e.target.value })}
              />
              <RemoveRow
                label={r.name ? `Remove /${r.name}` : "Remove this command"}
                onClick={() => remove(r.key)}
              />
            </li>
          ))}
        </ul>
      )}
      <DraftFoot
        addLabel="Add a command"
        onAdd={() => add({ name: "", usage: "", description: "" })}
        saveLabel="Save commands"
        canSave={!busy && commandsSavable(commands, relay.commands)}
        onSave={() => void save()}
      />
    </CardSection>
  );
}
