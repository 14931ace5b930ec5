// The guidelines client: a room's guideline and default answering agent, check-backs.
import { useMemo } from "react";
import type { Api } from "../../lib/api/client";
import type { Followup } from "../admin/types";
import { seg } from "../../lib/api/request";
import { useWorkspace, type Conversation } from "../../lib/live";

export type GuidelinesClient = ReturnType<typeof guidelinesClient>;

export function guidelinesClient(api: Pick<Api, "call">) {
  const room = (id: string) => `/api/rooms/${seg(id)}`;
  return {
    /** "" clears the guideline. Answers the updated conversation. */
    setGuideline: (roomId: string, text: string) =>
      api.call<Conversation>("PUT", `${room(roomId)}/guideline`, { text }),
    /** null: agents answer only when mentioned. Answers the updated conversation. */
    setResponder: (roomId: string, agentId: string | null) =>
      api.call<Conversation>("PUT", `${room(roomId)}/responder`, { agentId }),
    /** The agent's check-backs: waiting and running ones first, then the last 7 days'. */
    agentFollowups: (agentId: string) =>
      api.call<Followup[]>("GET", `/api/agents/${seg(agentId)}/followups`),
    cancelFollowup: (id: string) =>
      api.call<unknown>("POST", `/api/followups/${seg(id)}/cancel`, {}),
  };
}

/** The guidelines client of the current account and workspace. */
export function useGuidelinesClient(): GuidelinesClient {
  const { api } = useWorkspace();
  return useMemo(() => guidelinesClient(api), [api]);
}
