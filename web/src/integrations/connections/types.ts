// What the server tells about workspace connections: MCP servers and web APIs set up once by
// workspace owners and granted to agents. Secret values never come back: only their names.

export type ConnectionKind = "mcp" | "api";
export type Transport = "stdio" | "http" | "sse";

/** A saved variable or header: its name only. */
export interface SavedKey {
  key: string;
}

export interface GrantRoom {
  id: string;
  label: string;
}

export type GrantStatus = "awaiting_owner" | "active" | (string & {});

export interface Grant {
  agentId: string;
  /** Empty means everywhere. */
  rooms: GrantRoom[];
  /** `awaiting_owner` while the agent's owner hasn't allowed a command on their computer. */
  status?: GrantStatus;
}

export interface Connection {
  id: string;
  /** Lower-case: the name agents use. */
  name: string;
  kind: ConnectionKind;
  description: string;
  template: string | null;
  transport: Transport;
  command: string;
  args: string[];
  url: string;
  env: SavedKey[];
  headers: SavedKey[];
  enabled: boolean;
  grants: Grant[];
  /** Uses in the last 30 days. */
  uses30d: number;
}

/** A variable or header a template asks for. */
export interface TemplateField {
  key: string;
  label: string;
  hint?: string;
  placeholder?: string;
  optional?: boolean;
  /** "{value}" stands for what is typed; the bare value when absent. */
  format?: string;
}

export interface Template {
  id: string;
  label: string;
  description: string;
  transport: Transport;
  command?: string;
  args?: string[];
  url?: string;
  env?: TemplateField[];
  headers?: TemplateField[];
  /** Present when extra arguments may be added. */
  argsHint?: string;
  installs?: string;
  setup?: string;
  docsUrl?: string;
}

export interface ConnectionRoom {
  id: string;
  name: string;
  private: boolean;
  label: string;
}

/** An agent's or a person's ask for a connection. */
export interface Ask {
  id: string;
  agentId: string;
  /** The agent itself or a person. */
  requestedBy: string;
  connectionName: string;
  why: string;
  /** Where it was asked; null for an agent's settings. */
  place: string | null;
  createdAt: string;
}

export interface ConnectionsOverview {
  /** The viewer is a workspace owner. */
  canManage: boolean;
  connections: Connection[];
  templates: Template[];
  /** Asks waiting. */
  requests: Ask[];
  rooms: ConnectionRoom[];
}

export interface GrantedConnection extends Connection {
  grant: { status?: GrantStatus; rooms: GrantRoom[] };
}

export interface RequestableConnection {
  id: string;
  name: string;
  description: string;
}

export interface AgentConnections {
  granted: GrantedConnection[];
  /** This agent's open asks. */
  requests: Ask[];
  requestable: RequestableConnection[];
  canRequest: boolean;
  /** The viewer owns the agent. */
  isOwner: boolean;
}

export type UsageKind = "run" | "tool" | "api";

export interface UsageEntry {
  at: string;
  agentId: string;
  kind: UsageKind;
  detail: string;
  place: string | null;
}

/** A variable or header sent on save: null keeps the value the server holds. */
export interface KeyValue {
  key: string;
  value: string | null;
}

/** What `add` and `update` send. */
export interface ConnectionDefinition {
  name: string;
  kind: ConnectionKind;
  description: string;
  enabled: boolean;
  template: string | null;
  transport: Transport;
  command: string;
  args: string[];
  url: string;
  env: KeyValue[];
  headers: KeyValue[];
}

export type Decision = "grant" | "decline";
