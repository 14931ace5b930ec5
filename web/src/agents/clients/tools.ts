// The agent tools client. Only the capability-request operations so far.
import { useMemo } from "react";
import type { Api } from "../../lib/api/client";
import { seg } from "../../lib/api/request";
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

export type ToolsClient = ReturnType<typeof toolsClient>;

export function toolsClient(api: Pick<Api, "call">) {
  const request = (id: string) => `/api/capability-requests/${seg(id)}`;
  return {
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
