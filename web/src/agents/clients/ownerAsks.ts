// The owner asks client: list, decide, confirm and cancel; an agent's owner-access settings
// and the access given through asks.
import { useMemo } from "react";
import type { Api } from "../../lib/api/client";
import { seg } from "../../lib/api/request";
import { useLiveWorkspace } from "../../lib/live";
import type { OwnerAccess, OwnerAsk } from "../requests/owner/types";

export type OwnerAskScope = "request" | "conversation" | "always";

export type OwnerAskDecision =
  | { action: "allow"; access: OwnerAccess; scope: OwnerAskScope }
  | { action: "reply" | "decline"; text?: string };

/** Asking or posting for someone: ask the owner first, do it at once, or never. */
export type AccessWhen = "confirm" | "on" | "off";

/** How far the requests of people the agent is shared with reach. */
export type OthersReach = "folder" | "computer";

export interface AccessSettings {
  othersReach: OthersReach;
  managersAnswer: boolean;
  messageTeammates: AccessWhen;
  /** Absent on older servers. */
  postElsewhere?: AccessWhen;
}

/** Access given to someone through an owner ask. */
export interface AccessGrant {
  id: string;
  requesterId: string;
  access: OwnerAccess | null;
  scope: OwnerAskScope | (string & {});
  expiresAt: string | null;
  createdAt: string;
}

export interface AgentAccess {
  canEdit: boolean;
  settings: AccessSettings;
  grants: AccessGrant[];
}

export type OwnerAsksClient = ReturnType<typeof ownerAsksClient>;

export function ownerAsksClient(api: Pick<Api, "call">) {
  const ask = (id: string) => `/api/owner-asks/${seg(id)}`;
  const agent = (id: string) => `/api/agents/${seg(id)}`;
  return {
    list: () => api.call<{ asks: OwnerAsk[] }>("GET", "/api/owner-asks"),
    decide: (id: string, decision: OwnerAskDecision) =>
      api.call<OwnerAsk>("POST", `${ask(id)}/decide`, decision),
    confirm: (id: string, send: boolean) =>
      api.call<OwnerAsk>("POST", `${ask(id)}/confirm`, { send }),
    cancel: (id: string) => api.call<OwnerAsk>("POST", `${ask(id)}/cancel`),
    access: (agentId: string) => api.call<AgentAccess>("GET", `${agent(agentId)}/access`),
    /** Saves one setting at a time, such as {othersReach}. */
    saveAccess: (agentId: string, setting: Partial<AccessSettings>) =>
      api.call<AgentAccess>("PUT", `${agent(agentId)}/access`, setting),
    revoke: (agentId: string, grantId: string) =>
      api.call<AgentAccess>("DELETE", `${agent(agentId)}/access-grants/${seg(grantId)}`),
  };
}

/** The owner asks client of the current workspace, rebuilt only when its account changes. */
export function useOwnerAsksClient(): OwnerAsksClient {
  const api = useLiveWorkspace().api;
  return useMemo(() => ownerAsksClient(api), [api]);
}
