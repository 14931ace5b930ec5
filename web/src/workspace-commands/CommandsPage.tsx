// Settings › Workspace › Commands: the agent /catchup uses, and the commands owners write,
// each running one agent with their instructions for the people they choose.
import { useState } from "react";
import type { WorkspaceCommand } from "../lib/api/commands";
import { errorText } from "../lib/api";
import { firstName, useWorkspace } from "../lib/live";
import { Badge, Button, ConfirmButton, Field, Select, useToast } from "../ui";
import { ExampleFigure, ExampleRow, SectionHead, SettingsGroup } from "../settings";
import { trustableAgents } from "../knowledge/settings/settings";
import { CommandEditor } from "./CommandEditor";
import { UsesDialog } from "./UsesDialog";
import { ItemRow } from "./parts";
import { catchupToast, commandDetail, fieldsOf, plural, type Names } from "./wordings";
import { useWorkspaceCommands } from "./useWorkspaceCommands";
import "./workspaceCommands.css";

const SUB =
  "Start a message with / to run a command: the built-ins (/todo, /remind, /catchup…), the workspace's skills, and the commands added here. Each of these runs one agent with instructions you write, for the people you choose.";
const CATCHUP_DETAIL =
  "For anyone who hasn't picked their own. It answers in their private chat with it, so it needs to be shared with the people who use it.";

const EXAMPLES = [
  ["/deploy-staging", "Ops deploys the branch you name, after you approve it"],
  ["/standup", "Scout sums up yesterday in #eng"],
  ["/triage", "Sorts new issues by area and asks who owns them"],
] as const;

type Editing = { command: WorkspaceCommand | null } | null;

export function CommandsPage() {
  const ws = useWorkspace();
  const owner = ws.me?.role === "owner";
  if (!owner) {
    return (
      <div className="pm-wcmd">
        <SectionHead title="Commands" sub={SUB} />
        <p className="pm-wcmd__muted">
          Workspace owners add commands. Type / in any message to see the ones you can use.
        </p>
      </div>
    );
  }
  return <OwnerCommands />;
}

function OwnerCommands() {
  const ws = useWorkspace();
  const toast = useToast();
  const { client, data, setData, error, changed } = useWorkspaceCommands(true);
  const [editing, setEditing] = useState<Editing>(null);
  const [usesOf, setUsesOf] = useState<WorkspaceCommand | null>(null);
  const [busy, setBusy] = useState<string | null>(null);
  const agents = trustableAgents(ws.agents);
  const names: Names = {
    roomName: (id) => ws.state.conversations.get(id)?.name,
    firstName: (id) => (ws.member(id) ? firstName(ws.member(id)!.displayName) : undefined),
  };

  const setCatchup = async (value: string) => {
    if (!data) return;
    const before = data.catchupAgentId;
    const next = value || null;
    setData({ ...data, catchupAgentId: next });
    try {
      await client.setCatchupAgent(next);
      toast(catchupToast(next ? ws.displayName(next) : null));
    } catch (e) {
      setData((d) => (d ? { ...d, catchupAgentId: before } : d));
      toast(errorText(e), { tone: "danger" });
    }
  };

  const act = async (command: WorkspaceCommand, work: () => Promise<unknown>, done?: string) => {
    setBusy(command.id);
    try {
      await work();
      await changed();
      if (done) toast(done);
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
    } finally {
      setBusy(null);
    }
  };

  const toggle = (c: WorkspaceCommand) =>
    act(c, () => client.updateCommand(c.id, { ...fieldsOf(c), enabled: !c.enabled }));

  const commands = data?.commands ?? [];
  return (
    <div className="pm-wcmd">
      <SectionHead
        title="Commands"
        sub={SUB}
        action={
          agents.length > 0 && data ? (
            <Button icon="plus" onClick={() => setEditing({ command: null })}>
              New command
            </Button>
          ) : undefined
        }
      />
      {agents.length === 0 && (
        <p className="pm-wcmd__muted">Commands run an agent: set one up first, in Agents.</p>
      )}
      <SettingsGroup title="Catch-up agent">
        <Field label="What /catchup uses" hint={CATCHUP_DETAIL}>
          <Select
            aria-label="What /catchup uses"
            disabled={!data}
            value={data?.catchupAgentId ?? ""}
            options={[
              { value: "", label: "Ask each person" },
              ...agents.map((a) => ({ value: a.id, label: a.displayName })),
            ]}
            onChange={(e) => void setCatchup(e.target.value)}
          />
        </Field>
      </SettingsGroup>
      <SettingsGroup title={data ? plural(commands.length, "command") : "Commands"}>
        {!data ? (
          error ? (
            <p className="pm-wcmd__error" role="alert">
              {errorText(error)}
            </p>
          ) : (
            <p className="pm-wcmd__muted">Loading…</p>
          )
        ) : commands.length === 0 ? (
          <ExampleFigure caption="No commands yet. This is what they look like">
            {EXAMPLES.map(([name, detail]) => (
              <ExampleRow key={name} icon="terminal" title={name} detail={detail} />
            ))}
          </ExampleFigure>
        ) : (
          <ul className="pm-wcmd__list">
            {commands.map((c) => (
              <ItemRow
                key={c.id}
                data={{ "data-command": c.name }}
                title={
                  <>
                    <code>/{c.name}</code>
                    {!c.enabled && <Badge>Off</Badge>}
                    {c.requiresApproval && <Badge tone="warning">Needs approval</Badge>}
                  </>
                }
                description={c.description}
                detail={commandDetail(c, ws.displayName(c.agentId), names)}
                actions={
                  <>
                    <Button size="sm" variant="secondary" onClick={() => setUsesOf(c)}>
                      Uses
                    </Button>
                    <Button
                      size="sm"
                      variant="secondary"
                      disabled={busy === c.id}
                      onClick={() => void toggle(c)}
                    >
                      {c.enabled ? "Turn off" : "Turn on"}
                    </Button>
                    <Button
                      size="sm"
                      variant="secondary"
                      onClick={() => setEditing({ command: c })}
                    >
                      Edit
                    </Button>
                    <ConfirmButton
                      confirmLabel={`Remove /${c.name}`}
                      disabled={busy === c.id}
                      onConfirm={() =>
                        void act(c, () => client.deleteCommand(c.id), `/${c.name} is removed.`)
                      }
                    >
                      Remove
                    </ConfirmButton>
                  </>
                }
              />
            ))}
          </ul>
        )}
      </SettingsGroup>
      {editing && data && (
        <CommandEditor
          command={editing.command}
          commands={commands}
          agents={agents}
          onClose={() => setEditing(null)}
          onSaved={() => {
            setEditing(null);
            void changed();
          }}
        />
      )}
      {usesOf && <UsesDialog command={usesOf} onClose={() => setUsesOf(null)} />}
    </div>
  );
}
