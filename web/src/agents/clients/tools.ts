// The agent tools client: the tools catalogue, an agent's tools and MCP servers, workspace
// skills, standing grants and capability requests.
import { useMemo } from "react";
import type { Api } from "../../lib/api/client";
import { query, seg } from "../../lib/api/request";
import { useWorkspace } from "../../lib/live";

export type CapabilityKind = "install" | "permission" | "access" | "denials" | "connection";

export interface Denial {
  tool: string;
  summary: string;
  rule?: string | null;
}

export interface CapabilityRequest {
  id: string;
  agentId: string;
  roomId?: string | null;
  kind: CapabilityKind | (string & {});
  status: string;
  what?: string | null;
  why?: string | null;
  installCommand?: string | null;
  rule?: string | null;
  group?: string | null;
  tool?: string | null;
  denials?: Denial[];
  connection?: { name: string; description?: string | null } | null;
  decision?: string | null;
  decidedBy?: string | null;
  decidedAt?: string | null;
  canDecide?: boolean;
  createdAt?: string;
}

/** What a decider does with a request. */
export type CapabilityDecision =
  | { action: "installed" | "ask_mode" | "dismiss" | "retry" }
  /** `rules`: for refusals, only the rules that may be allowed always. */
  | { action: "allow"; rules?: string[] }
  /** Access: the permission in words, until when. Connection: everywhere, or only `rooms`. */
  | { action: "grant"; text?: string; expiresAt?: string | null; rooms?: string[] };

/** One of the workspace's own tools an agent may have. */
export interface ToolInfo {
  id: string;
  label: string;
  description: string;
  group: string;
  defaultOn: boolean;
  defaultNote: string | null;
  /** Requirement ids: "storage", "session_access", "web", "requester"… */
  requires: string[];
  /** Only the agent's owner may switch it. */
  ownerOnly: boolean;
}

export interface ToolGroup {
  id: string;
  label: string;
  description: string;
}

/** A set of permission rules for a command-line tool, added in one go. */
export interface CliPreset {
  id: string;
  label: string;
  description: string;
  rules: string[];
}

export interface ToolsCatalog {
  tools: ToolInfo[];
  groups: ToolGroup[];
  cliPresets: CliPreset[];
}

/** What an agent has differently from the catalogue for one tool. */
export interface ToolOverride {
  enabled?: boolean;
  note?: string;
  /** "view_page" only: it may open pages on its computer's network. */
  localNetwork?: boolean;
}

export type McpTransport = "stdio" | "http" | "sse";

/** A saved environment variable or header: its value never comes back. */
export interface SavedPair {
  key: string;
  set: boolean;
}

export interface McpServer {
  id: string;
  name: string;
  transport: McpTransport;
  command: string;
  args: string[];
  url: string;
  env: SavedPair[];
  headers: SavedPair[];
  enabled: boolean;
}

export interface AgentTools {
  tools: Record<string, ToolOverride>;
  skills: string[];
  /** Null for viewers who may not see them. */
  customServers: McpServer[] | null;
}

/** A variable or header as sent: `value` null keeps the saved one. */
export interface PairBody {
  key: string;
  value: string | null;
}

export interface McpServerBody {
  name: string;
  transport: McpTransport;
  command?: string;
  args?: string[];
  url?: string;
  env?: PairBody[];
  headers?: PairBody[];
  enabled: boolean;
}

export interface WorkspaceSkill {
  name: string;
  description: string;
  version: number;
  /** How many versions exist. */
  versions: number;
  files: number;
  /** Bytes, all files together. */
  size: number;
  uploadedBy: string | null;
  uploadedAt: string;
}

/** A skill as uploaded: every file with its path under the folder, "/" separated. */
export interface SkillUpload {
  files: { path: string; base64: string }[];
}

export interface UploadedSkill {
  name: string;
  version: number;
}

/** A standing permission given to an agent in words. */
export interface Grant {
  id: string;
  agentId?: string;
  text: string;
  expiresAt: string | null;
  createdBy?: string | null;
  createdAt?: string;
}

export interface GrantBody {
  text: string;
  expiresAt: string | null;
}

export type ToolsClient = ReturnType<typeof toolsClient>;

type Transport = Pick<Api, "call"> & Partial<Pick<Api, "server" | "workspaceId">>;

// The catalogue is the server's own: one request per server, shared by every client of it;
// a failed one is dropped so the next visit asks again. A transport without a server address
// (a test's) keeps its own.
const catalogs = new Map<unknown, Promise<ToolsCatalog>>();

function catalogOf(api: Transport): Promise<ToolsCatalog> {
  const key = api.server ?? api;
  let pending = catalogs.get(key);
  if (!pending) {
    pending = api.call<ToolsCatalog>("GET", "/api/agent-tools");
    catalogs.set(key, pending);
    pending.catch(() => {
      if (catalogs.get(key) === pending) catalogs.delete(key);
    });
  }
  return pending;
}

/** Forgets every cached catalogue (tests). */
export function forgetToolCatalogs(): void {
  catalogs.clear();
}

export function toolsClient(api: Transport) {
  const request = (id: string) => `/api/capability-requests/${seg(id)}`;
  const agent = (id: string) => `/api/agents/${seg(id)}`;
  const server = (agentId: string, serverId: string) =>
    `${agent(agentId)}/mcp-servers/${seg(serverId)}`;
  const grant = (agentId: string, grantId: string) => `${agent(agentId)}/grants/${seg(grantId)}`;
  return {
    catalog: () => catalogOf(api),
    agentTools: (agentId: string) => api.call<AgentTools>("GET", `${agent(agentId)}/tools`),
    saveAgentTools: (
      agentId: string,
      body: { tools: Record<string, ToolOverride>; skills: string[] },
    ) => api.call<AgentTools>("PUT", `${agent(agentId)}/tools`, body),
    addServer: (agentId: string, body: McpServerBody) =>
      api.call<McpServer>("POST", `${agent(agentId)}/mcp-servers`, body),
    updateServer: (agentId: string, serverId: string, body: McpServerBody) =>
      api.call<McpServer>("PUT", server(agentId, serverId), body),
    removeServer: (agentId: string, serverId: string) =>
      api.call<unknown>("DELETE", server(agentId, serverId)),

    skills: () => api.call<WorkspaceSkill[]>("GET", "/api/skills"),
    uploadSkill: (body: SkillUpload) => api.call<UploadedSkill>("POST", "/api/skills", body),
    /** Without a version, every version goes. */
    removeSkill: (name: string, version?: number | null) =>
      api.call<unknown>("DELETE", `/api/skills/${seg(name)}${query({ version })}`),

    grants: (agentId: string) => api.call<Grant[]>("GET", `${agent(agentId)}/grants`),
    addGrant: (agentId: string, body: GrantBody) =>
      api.call<Grant>("POST", `${agent(agentId)}/grants`, body),
    updateGrant: (agentId: string, grantId: string, body: GrantBody) =>
      api.call<Grant>("PUT", grant(agentId, grantId), body),
    removeGrant: (agentId: string, grantId: string) =>
      api.call<unknown>("DELETE", grant(agentId, grantId)),

    capabilityRequest: (id: string) =>
      api.call<CapabilityRequest>("GET", `${request(id)}?kinds=connection`),
    decide: (id: string, body: CapabilityDecision) =>
      api.call<CapabilityRequest>("POST", `${request(id)}/decide?kinds=connection`, body),
  };
}

/** The tools client of the current account and workspace. */
export function useToolsClient(): ToolsClient {
  const { api } = useWorkspace();
  return useMemo(() => toolsClient(api), [api]);
}
