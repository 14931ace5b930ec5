// The agent's own MCP servers: the list with a switch for each, and the form to add or edit one.
import { useState } from "react";
import { errorText } from "../../lib/api/errors";
import { Button, ConfirmButton, Toggle, useToast, Isolate } from "../../ui";
import type { AgentRuntime } from "../admin/types";
import { useToolsClient, type McpServer, type McpServerBody } from "../clients/tools";
import { savedKeys, serversLead, serversShared, transportChip } from "./phrases";
import { NEW_SERVER, serverBody, serverForm, serverKeys, serverTarget } from "./rules";
import { ServerEditor } from "./ServerEditor";
import { ToolsGroup } from "./ToolsGroup";
import { isolated } from "../../lib/bidi";

export interface ServersPartProps {
  agentId: string;
  agentName: string;
  runtime: AgentRuntime;
  computer: string | null;
  shared: boolean;
  servers: readonly McpServer[];
  /** The viewer may add, change and remove them. */
  editable: boolean;
  /** A change of the servers as they are when it lands: answers may come back in any order. */
  onChange(change: (servers: McpServer[]) => McpServer[]): void;
}

/** "new" while adding, a server's id while editing it. */
type Editing = "new" | string | null;

export function ServersPart({
  agentId,
  agentName,
  runtime,
  computer,
  shared,
  servers,
  editable,
  onChange,
}: ServersPartProps) {
  const client = useToolsClient();
  const toast = useToast();
  const [editing, setEditing] = useState<Editing>(null);
  const [busy, setBusy] = useState<string | null>(null);

  const failed = (error: unknown) => toast(errorText(error), { tone: "danger" });
  const replace = (server: McpServer) =>
    onChange((now) => now.map((s) => (s.id === server.id ? server : s)));
  const done = (id: string) => setBusy((now) => (now === id ? null : now));

  const add = async (body: McpServerBody) => {
    try {
      const server = await client.addServer(agentId, body);
      onChange((now) => [...now, server]);
      setEditing(null);
      toast(isolated`${agentName} has ${server.name} from its next run`);
      return true;
    } catch (error) {
      failed(error);
      return false;
    }
  };

  const save = async (id: string, body: McpServerBody) => {
    try {
      const server = await client.updateServer(agentId, id, body);
      replace(server);
      setEditing(null);
      toast(isolated`${server.name} is saved`);
      return true;
    } catch (error) {
      failed(error);
      return false;
    }
  };

  // Saved values come back only as "set": the body sends them as null so they are kept.
  const setEnabled = async (server: McpServer, enabled: boolean) => {
    setBusy(server.id);
    try {
      replace(
        await client.updateServer(agentId, server.id, {
          ...serverBody(serverForm(server)),
          enabled,
        }),
      );
    } catch (error) {
      failed(error);
    } finally {
      done(server.id);
    }
  };

  const remove = async (server: McpServer) => {
    setBusy(server.id);
    try {
      await client.removeServer(agentId, server.id);
      onChange((now) => now.filter((s) => s.id !== server.id));
      toast(isolated`${server.name} is removed`);
    } catch (error) {
      failed(error);
    } finally {
      done(server.id);
    }
  };

  return (
    <ToolsGroup
      title="Its own MCP servers"
      action={
        editable &&
        editing === null && (
          <Button size="sm" variant="secondary" icon="plus" onClick={() => setEditing("new")}>
            Add a server
          </Button>
        )
      }
    >
      <div className="pm-agent-tools__part">
        <p className="pm-agent-tools__lead">{serversLead(computer, runtime)}</p>
        {shared && servers.length > 0 && (
          <p className="pm-agent-tools__warning">{serversShared(agentName)}</p>
        )}
        {servers.length > 0 && (
          <ul className="pm-mcplist">
            {servers.map((server) =>
              editing === server.id ? (
                <li key={server.id} className="pm-mcp">
                  <ServerEditor
                    initial={serverForm(server)}
                    adding={false}
                    onSubmit={(body) => save(server.id, body)}
                    onCancel={() => setEditing(null)}
                  />
                </li>
              ) : (
                <ServerRow
                  key={server.id}
                  server={server}
                  editable={editable}
                  busy={busy === server.id}
                  onEnabled={(on) => void setEnabled(server, on)}
                  onEdit={() => setEditing(server.id)}
                  onRemove={() => void remove(server)}
                />
              ),
            )}
          </ul>
        )}
        {editing === "new" && (
          <ServerEditor
            initial={NEW_SERVER}
            adding
            onSubmit={add}
            onCancel={() => setEditing(null)}
          />
        )}
      </div>
    </ToolsGroup>
  );
}

interface ServerRowProps {
  server: McpServer;
  editable: boolean;
  busy: boolean;
  onEnabled(on: boolean): void;
  onEdit(): void;
  onRemove(): void;
}

function ServerRow({ server, editable, busy, onEnabled, onEdit, onRemove }: ServerRowProps) {
  const keys = serverKeys(server);
  return (
    <li className="pm-mcp" data-off={!server.enabled || undefined}>
      <div className="pm-mcp__head">
        <span className="pm-mcp__name">{server.name}</span>
        <span className="pm-mcp__chip">{transportChip(server.transport)}</span>
        {!server.enabled && <span className="pm-mcp__off">off</span>}
      </div>
      <code className="pm-mcp__target">{serverTarget(server)}</code>
      {keys.length > 0 && <p className="pm-mcp__keys">{savedKeys(keys)}</p>}
      {editable && (
        <div className="pm-mcp__actions">
          <Toggle
            label={`Use ${server.name}`}
            checked={server.enabled}
            disabled={busy}
            onChange={onEnabled}
          />
          <Button size="sm" variant="ghost" onClick={onEdit}>
            Edit <Isolate>{server.name}</Isolate>
          </Button>
          <ConfirmButton
            size="sm"
            variant="ghost"
            disabled={busy}
            confirmLabel={isolated`Remove ${server.name}?`}
            onConfirm={onRemove}
          >
            Remove
          </ConfirmButton>
        </div>
      )}
    </li>
  );
}
