// An agent's workspace connections, in its Tools section: what it was granted and where, what it
// asked for, and the ask form. The agent's owner allows a command to run on their computer.
import { useCallback, useEffect, useState } from "react";
import { agentRecord } from "../../../agents/admin/types";
import type { AgentConnectionsProps } from "../../../agents/tools/connections";
import { ToolsGroup } from "../../../agents/tools/ToolsGroup";
import { useAction } from "../../../agents/useAction";
import { shortStamp } from "../../../lib/dates";
import { firstName, useWorkspace } from "../../../lib/live";
import { openSettings } from "../../../shell/bus";
import { Button, ConfirmButton } from "../../../ui";
import { useConnectionsClient } from "../client";
import type { AgentConnections, Ask, GrantedConnection } from "../types";
import { AskForm } from "./AskForm";
import {
  ASK_BUTTON,
  PANEL_TITLE,
  allowedToast,
  askLine,
  askedBy,
  emptyLines,
  grantLines,
  mayAsk,
  panelLead,
  removedToast,
  type Viewer,
} from "./texts";
import "../../../agents/tools/tools.css";
import "./agentConnections.css";

export function AgentConnectionsPanel({ agentId }: AgentConnectionsProps) {
  const client = useConnectionsClient();
  const [answer, setAnswer] = useState<AgentConnections | null>(null);

  // A failed read leaves the panel as it was: hidden at first, else as last read. The Tools
  // section is drawn afresh for each agent, so an answer never lands on another agent's panel.
  const load = useCallback(
    () => client.agentConnections(agentId).then(setAnswer, () => {}),
    [client, agentId],
  );
  useEffect(() => {
    void load();
  }, [load]);

  if (!answer) return null;
  return <Panel agentId={agentId} answer={answer} onChanged={load} />;
}

interface PanelProps {
  agentId: string;
  answer: AgentConnections;
  /** Reads the answer again after a change. */
  onChanged(): Promise<void>;
}

function Panel({ agentId, answer, onChanged }: PanelProps) {
  const ws = useWorkspace();
  const [asking, setAsking] = useState(false);
  const member = ws.member(agentId);
  const record = member ? agentRecord(member) : null;
  const ownerMember = ws.member(record?.ownerMemberId);
  const viewer: Viewer = {
    agent: member?.displayName ?? "This agent",
    owner: ownerMember ? firstName(ownerMember.displayName) : "its owner",
    codex: record?.runtime === "codex",
    workspaceOwner: ws.me?.role === "owner",
  };
  const empty = emptyLines(answer, viewer);

  return (
    <ToolsGroup
      title={PANEL_TITLE}
      action={
        mayAsk(answer) &&
        !asking && (
          <Button size="sm" variant="secondary" icon="plus" onClick={() => setAsking(true)}>
            {ASK_BUTTON}
          </Button>
        )
      }
    >
      <div className="pm-agent-tools__part pm-agentconn">
        <p className="pm-agent-tools__lead">{panelLead(viewer.agent)}</p>
        {asking && (
          <AskForm
            agentId={agentId}
            requestable={answer.requestable}
            onClose={() => setAsking(false)}
            onAsked={() => {
              setAsking(false);
              void onChanged();
            }}
          />
        )}
        {answer.granted.length > 0 && (
          <ul className="pm-agentconn__list" aria-label="Granted">
            {answer.granted.map((c) => (
              <GrantRow
                key={c.id}
                agentId={agentId}
                connection={c}
                viewer={viewer}
                isOwner={answer.isOwner}
                onChanged={onChanged}
              />
            ))}
          </ul>
        )}
        {answer.requests.length > 0 && (
          <ul className="pm-agentconn__list" aria-label="Asked for">
            {answer.requests.map((ask) => (
              <AskRow key={ask.id} ask={ask} agentId={agentId} agent={viewer.agent} />
            ))}
          </ul>
        )}
        {empty && (
          <div className="pm-agentconn__empty">
            <p className="pm-agentconn__none">None yet.</p>
            <p className="pm-agent-tools__lead">{empty.text}</p>
            {empty.openConnections && (
              <Button
                size="sm"
                variant="secondary"
                onClick={() => openSettings({ tab: "workspace", workspaceSection: "connections" })}
              >
                Open Connections
              </Button>
            )}
          </div>
        )}
      </div>
    </ToolsGroup>
  );
}

interface GrantRowProps {
  agentId: string;
  connection: GrantedConnection;
  viewer: Viewer;
  isOwner: boolean;
  onChanged(): Promise<void>;
}

function GrantRow({ agentId, connection: c, viewer, isOwner, onChanged }: GrantRowProps) {
  const client = useConnectionsClient();
  const { busy, run } = useAction();
  const lines = grantLines(c, viewer, isOwner);

  const act = async (name: string, send: () => Promise<unknown>, done: string) => {
    const answer = await run(name, () => send().then(() => true), done);
    if (answer) await onChanged();
  };

  return (
    <li className="pm-agentconn__item" data-off={lines.off || undefined}>
      <div className="pm-mcp__head">
        <span className="pm-mcp__name">{c.name}</span>
        <span className="pm-mcp__chip">{lines.chip}</span>
        {lines.off && <span className="pm-mcp__off">off</span>}
      </div>
      {c.description && <p className="pm-agentconn__about">{c.description}</p>}
      <p className="pm-mcp__keys">{lines.where}</p>
      {lines.command !== null && (
        <p className="pm-agentconn__command">
          <code className="pm-mcp__target">{lines.command}</code>
          {lines.variables}
        </p>
      )}
      {lines.waiting && <p className="pm-agent-tools__warning">{lines.waiting}</p>}
      {(lines.canAllow || lines.canRemove) && (
        <div className="pm-mcp__actions">
          {lines.canAllow && (
            <Button
              size="sm"
              disabled={busy !== null}
              onClick={() =>
                void act(
                  "accept",
                  () => client.accept(c.id, agentId),
                  allowedToast(viewer.agent, c.name),
                )
              }
            >
              Allow on my computer
            </Button>
          )}
          {lines.canRemove && (
            <ConfirmButton
              size="sm"
              variant="ghost"
              disabled={busy !== null}
              confirmLabel="Take it off"
              onConfirm={() =>
                void act(
                  "revoke",
                  () => client.revoke(c.id, agentId),
                  removedToast(viewer.agent, c.name),
                )
              }
            >
              Remove
            </ConfirmButton>
          )}
        </div>
      )}
    </li>
  );
}

function AskRow({ ask, agentId, agent }: { ask: Ask; agentId: string; agent: string }) {
  const ws = useWorkspace();
  const who = askedBy(ask, agentId, agent, (id) => firstName(ws.member(id)?.displayName));
  return (
    <li className="pm-agentconn__item" data-asked>
      <div className="pm-mcp__head">
        <span className="pm-mcp__name">{ask.connectionName}</span>
        <span className="pm-mcp__chip">asked</span>
      </div>
      <p className="pm-mcp__keys">{askLine(ask, who, shortStamp(ask.createdAt))}</p>
    </li>
  );
}
