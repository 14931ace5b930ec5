// The agent tools client. Only the capability-request operations so far.
import type { Api } from "../../lib/api/client";

export interface CapabilityRequest {
  id: string;
  agentId: string;
  roomId?: string | null;
  kind: "install" | "permission" | "access" | "denials" | "connection" | string;
  status: string;
  what?: string | null;
  why?: string | null;
  installCommand?: string | null;
  rule?: string | null;
  group?: string | null;
  tool?: string | null;
  denials?: { tool: string; summary: string; rule?: string | null }[];
  connection?: { name: string; description?: string | null } | null;
  decision?: string | null;
  decidedBy?: string | null;
  decidedAt?: string | null;
  canDecide?: boolean;
  createdAt?: string;
}

export type ToolsClient = ReturnType<typeof toolsClient>;

export function toolsClient(api: Pick<Api, "call">) {
  return {
    capabilityRequest: (id: string) =>
      api.call<CapabilityRequest>("GET", `/api/capability-requests/${id}?kinds=connection`),
    decide: (id: string, body: { action: string; [key: string]: unknown }) =>
      api.call<CapabilityRequest>(
        "POST",
        `/api/capability-requests/${id}/decide?kinds=connection`,
        body,
      ),
  };
}
