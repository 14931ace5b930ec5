// The guidelines client: a room's guideline and default answering agent, check-backs.
import type { Api } from "../../lib/api/client";
import type { Conversation } from "../../lib/live";

export type GuidelinesClient = ReturnType<typeof guidelinesClient>;

export function guidelinesClient(api: Pick<Api, "call">) {
  return {
    setGuideline: (roomId: string, text: string) =>
      api.call<Conversation>("PUT", `/api/rooms/${roomId}/guideline`, { text }),
    setResponder: (roomId: string, agentId: string | null) =>
      api.call<Conversation>("PUT", `/api/rooms/${roomId}/responder`, { agentId }),
    cancelFollowup: (id: string) => api.call<unknown>("POST", `/api/followups/${id}/cancel`, {}),
  };
}
