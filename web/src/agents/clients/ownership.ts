// The ownership client: maintainers, handing an agent over, the transfers offered to the viewer,
// marking a computer as the workspace's, and removing a member.
import { useMemo } from "react";
import type { Api } from "../../lib/api/client";
import type { Member } from "../../lib/api/types";
import { seg } from "../../lib/api/request";
import { useLiveWorkspace } from "../../lib/live";

/** An agent on its way to a person or to the workspace. */
export interface Transfer {
  id: string;
  agentId: string;
  fromMemberId: string | null;
  toKind: "workspace" | "member" | (string & {});
  toMemberId: string | null;
  createdAt: string;
  /** The viewer may take it over. */
  canAccept: boolean;
}

/** What taking over an agent left behind. */
export interface AcceptAnswer {
  agent: Member;
  /** Names of the previous owner's MCP servers that stayed with them. */
  droppedServers: string[];
  /** How many of the previous owner's private memories were retired. */
  retiredMemories: number;
}

export interface AcceptBody {
  gatewayId: string | null;
  /** Who pays, for a workspace transfer only. */
  funding?: string;
}

/** What removing a person from the workspace left behind. */
export interface RemovedMember {
  /** How many of their agents paused until someone takes each over. */
  agentsWaiting: number;
}

/** `to` of a hand-over that goes to the workspace. */
export const TO_WORKSPACE = "workspace";

export type OwnershipClient = ReturnType<typeof ownershipClient>;

export function ownershipClient(api: Pick<Api, "call">) {
  const agent = (id: string) => `/api/agents/${seg(id)}`;
  const transfer = (id: string) => `/api/agent-transfers/${seg(id)}`;
  return {
    addMaintainer: (agentId: string, memberId: string) =>
      api.call<Member>("POST", `${agent(agentId)}/maintainers`, { memberId }),
    removeMaintainer: (agentId: string, memberId: string) =>
      api.call<Member>("DELETE", `${agent(agentId)}/maintainers/${seg(memberId)}`),
    /** `to`: a member id, or "workspace". */
    handOver: (agentId: string, to: string) =>
      api.call<Transfer>("POST", `${agent(agentId)}/transfers`, { to }),
    transfers: () =>
      api
        .call<Transfer[] | { transfers?: Transfer[] }>("GET", "/api/agent-transfers")
        .then((answer) => (Array.isArray(answer) ? answer : (answer.transfers ?? []))),
    accept: (id: string, body: AcceptBody) =>
      api.call<AcceptAnswer>("POST", `${transfer(id)}/accept`, {
        gatewayId: body.gatewayId,
        ...(body.funding !== undefined ? { funding: body.funding } : {}),
      }),
    decline: (id: string) => api.call<unknown>("POST", `${transfer(id)}/decline`, {}),
    cancel: (id: string) => api.call<unknown>("POST", `${transfer(id)}/cancel`, {}),
    workspaceComputer: (gatewayId: string, on: boolean) =>
      api.call<unknown>("PUT", `/api/gateways/${seg(gatewayId)}/workspace`, { on }),
    removeMember: (memberId: string) =>
      api.call<RemovedMember>("DELETE", `/api/workspace/members/${seg(memberId)}`),
  };
}

/** The ownership client of the current workspace, rebuilt only when its account changes. */
export function useOwnershipClient(): OwnershipClient {
  const api = useLiveWorkspace().api;
  return useMemo(() => ownershipClient(api), [api]);
}
