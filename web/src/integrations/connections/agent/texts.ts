// What the agent's "Workspace connections" panel says, worked out from the server's answer and
// who is looking, so the component only draws it.
import { serverTarget } from "../../../agents/tools/rules";
import type { AgentConnections, Ask, GrantedConnection, RequestableConnection } from "../types";

export const PANEL_TITLE = "Workspace connections";
export const ASK_BUTTON = "Ask for one";
export const WHY_MAX = 600;

export const panelLead = (agent: string) =>
  `MCP servers and APIs set up by the workspace's owners. ${agent}'s runs get each only where it's granted; an API's keys never leave the server.`;

/** The chip beside a granted connection's name. */
export function grantChip(c: Pick<GrantedConnection, "kind" | "transport">): string {
  if (c.kind === "api") return "API · call_api";
  return c.transport === "stdio" ? "MCP · command" : "MCP · URL";
}

/** Who is looking, and at which agent. */
export interface Viewer {
  /** The agent's name. */
  agent: string;
  /** Its owner's first name, for others. */
  owner: string;
  /** The agent runs on Codex, which can't use SSE servers. */
  codex: boolean;
  /** A workspace owner. */
  workspaceOwner: boolean;
}

/** Everything shown for one granted connection. */
export interface GrantLines {
  chip: string;
  off: boolean;
  where: string;
  /** The command it runs, shown to the agent's owner and while it waits for them. */
  command: string | null;
  /** " · with A, B" after the command, or "". */
  variables: string;
  waiting: string | null;
  /** The agent's owner may allow it to run. */
  canAllow: boolean;
  canRemove: boolean;
}

export function grantLines(c: GrantedConnection, viewer: Viewer, isOwner: boolean): GrantLines {
  const rooms = c.grant.rooms ?? [];
  let where = rooms.length
    ? `Only in ${rooms.map((r) => r.label).join(", ")}`
    : "Wherever it works";
  if (viewer.codex && c.kind === "mcp" && c.transport === "sse")
    where += " · Codex can't use SSE servers, so it doesn't get this";
  const waits = c.grant.status === "awaiting_owner";
  const command = c.kind === "mcp" && c.transport === "stdio" && (isOwner || waits);
  const names = (c.env ?? []).map((v) => v.key);
  return {
    chip: grantChip(c),
    off: !c.enabled,
    where,
    command: command ? serverTarget(c) : null,
    variables: command && names.length ? ` · with ${names.join(", ")}` : "",
    waiting: !waits
      ? null
      : isOwner
        ? "Runs this on your computer: allow it first"
        : `Waits for ${viewer.owner} to allow it on their computer`,
    canAllow: isOwner && waits,
    canRemove: isOwner,
  };
}

/** "Scout asked in #support · 9:05 AM · waiting for a workspace owner". */
export function askLine(ask: Ask, who: string, time: string): string {
  const place = ask.place ? ` in ${ask.place}` : "";
  return `${who} asked${place} · ${time} · waiting for a workspace owner`;
}

/** The agent asked for itself, or a person asked for it. */
export function askedBy(
  ask: Ask,
  agentId: string,
  agent: string,
  person: (id: string) => string,
): string {
  return ask.requestedBy === agentId ? agent : person(ask.requestedBy);
}

/** "Ask for one" shows when the agent may ask and something is left to ask for. */
export const mayAsk = (answer: AgentConnections) =>
  answer.canRequest && answer.requestable.length > 0;

/** The empty state's lines, or null when something is granted or asked. */
export function emptyLines(
  answer: AgentConnections,
  viewer: Pick<Viewer, "workspaceOwner">,
): { text: string; openConnections: boolean } | null {
  if (answer.granted.length > 0 || answer.requests.length > 0) return null;
  if (viewer.workspaceOwner)
    return {
      text: "Grant connections in Workspace settings › Connections.",
      openConnections: true,
    };
  if (answer.canRequest)
    return { text: "Ask for one, and a workspace owner decides.", openConnections: false };
  return { text: "Workspace owners add them in Workspace settings.", openConnections: false };
}

export const connectionOption = (c: RequestableConnection) => ({
  value: c.id,
  label: c.description ? `${c.name} · ${c.description}` : c.name,
});

/** What an ask sends, or null while it can't be sent. */
export function askBody(
  connectionId: string,
  why: string,
  requestable: readonly RequestableConnection[],
): { connectionId: string; why: string } | null {
  const reason = why.trim().slice(0, WHY_MAX);
  if (!requestable.some((c) => c.id === connectionId) || !reason) return null;
  return { connectionId, why: reason };
}

export const askedToast = (connectionName: string) =>
  `Asked for ${connectionName}. A workspace owner answers in Workspace › Connections.`;
export const allowedToast = (agent: string, name: string) =>
  `${agent} gets ${name} from its next run`;
export const removedToast = (agent: string, name: string) => `${agent} no longer has ${name}`;
