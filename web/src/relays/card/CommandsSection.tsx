// The slash commands a relay adds to the rooms it's in; each one is sent to its webhook.
import { useState } from "react";
import { Button, IconButton, TextInput } from "../../ui";
import type { RelayCommand } from "../types";
import { CardSection, rowKey, type CardContext } from "./cardParts";
import { cleanCommandName, commandListText, commandsSavable, isOwnRelay } from "./cardLogic";

type Row = RelayCommand & { key: string };

const rowsOf = (commands: readonly RelayCommand[]): Row[] =>
  commands.map((c) => ({ ...c, key: rowKey() }));

export function CommandsSection({ ctx }: { ctx: CardContext }) {
  const { relay } = ctx;
  if (!ctx.full) return null;
  if (!isOwnRelay(relay)) {
    if (relay.commands.length === 0) return null;
    return (
      <CardSection name="commands" title="Commands">
        <p className="pm-relaycard__muted">{commandListText(relay.commands)}</p>
      </CardSection>
    );
  }
  if (!relay.permissions.includes("commands")) return null;
  return <CommandsForm key={JSON.stringify(relay.commands)} ctx={ctx} />;
}

function CommandsForm({ ctx }: { ctx: CardContext }) {
  const { relay, api, run, busy } = ctx;
  const [rows, setRows] = useState<Row[]>(() => rowsOf(relay.commands));
  const edit = (key: string, change: Partial<RelayCommand>) =>
    setRows((list) => list.map((r) => (r.key === key ? { ...r, ...change } : r)));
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
        <p className="pm-relaycard__note">Give it a webhook URL first: that's where commands go.</p>
      )}
      {rows.length > 0 && (
        <ul className="pm-relaycard__rows">
          {rows.map((r) => (
            <li key={r.key} className="pm-relaycard__edit-row" data-kind="command">
              <span className="pm-relaycard__slash" aria-hidden>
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
              <IconButton
                icon="x"
                size="sm"
                label={r.name ? `Remove /${r.name}` : "Remove this command"}
                onClick={() => setRows((list) => list.filter((x) => x.key !== r.key))}
              />
            </li>
          ))}
        </ul>
      )}
      <div className="pm-relaycard__row-actions">
        <Button
          size="sm"
          variant="secondary"
          icon="plus"
          onClick={() =>
            setRows((list) => [...list, { name: "", usage: "", description: "", key: rowKey() }])
          }
        >
          Add a command
        </Button>
        <Button
          size="sm"
          disabled={busy || !commandsSavable(commands, relay.commands)}
          onClick={() => void save()}
        >
          Save commands
        </Button>
      </div>
    </CardSection>
  );
}
