// The connections client: one function per server call of workspace connections.
import { useMemo } from "react";
import type { Api } from "../../lib/api/client";
import { seg } from "../../lib/api/request";
import { useWorkspace } from "../../lib/live";
import type {
  AgentConnections,
  Connection,
  ConnectionDefinition,
  ConnectionsOverview,
  Decision,
  UsageEntry,
} from "./types";

export type ConnectionsClient = ReturnType<typeof connectionsClient>;

/** A list answered bare or inside an object under `key`. */
function listIn<T>(answer: unknown, key: string): T[] {
  if (Array.isArray(answer)) return answer as T[];
  const inner = (answer as Record<string, unknown> | null)?.[key];
  return Array.isArray(inner) ? (inner as T[]) : [];
}

export function connectionsClient(api: Pick<Api, "call">) {
  const one = (id: string) => `/api/connections/${seg(id)}`;
  const grant = (id: string, agentId: string) => `${one(id)}/grants/${seg(agentId)}`;
  return {
    overview: () => api.call<ConnectionsOverview>("GET", "/api/connections"),
    add: (definition: ConnectionDefinition) =>
      api.call<Connection>("POST", "/api/connections", definition),
    update: (id: string, definition: ConnectionDefinition) =>
      api.call<Connection>("PUT", one(id), definition),
    remove: (id: string) => api.call<unknown>("DELETE", one(id)),
    /** No rooms means everywhere. */
    grant: (id: string, agentId: string, rooms: string[]) =>
      api.call<unknown>("PUT", grant(id, agentId), { rooms }),
    revoke: (id: string, agentId: string) => api.call<unknown>("DELETE", grant(id, agentId)),
    /** The agent's owner allows a command to run on their computer. */
    accept: (id: string, agentId: string) =>
      api.call<unknown>("POST", `${grant(id, agentId)}/accept`, {}),
    usage: (id: string) =>
      api
        .call<unknown>("GET", `${one(id)}/usage`)
        .then((answer) => listIn<UsageEntry>(answer, "usage")),
    agentConnections: (agentId: string) =>
      api.call<AgentConnections>("GET", `/api/agents/${seg(agentId)}/connections`),
    ask: (agentId: string, body: { connectionId: string; why: string }) =>
      api.call<{ connectionName: string }>(
        "POST",
        `/api/agents/${seg(agentId)}/connection-requests`,
        body,
      ),
    /** No rooms means everywhere; ignored when declining. */
    decide: (requestId: string, action: Decision, rooms: string[] = []) =>
      api.call<unknown>("POST", `/api/connection-requests/${seg(requestId)}/decide`, {
        action,
        rooms,
      }),
  };
}

/** The connections client of the current account and workspace. */
export function useConnectionsClient(): ConnectionsClient {
  const { api } = useWorkspace();
  return useMemo(() => connectionsClient(api), [api]);
}
