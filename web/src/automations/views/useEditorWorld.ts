// What the editor reads of the workspace: the rooms it may pick and the agents it may offer.
import { useMemo } from "react";
import { useWorkspace } from "../../lib/live";
import { agentChoices, type AgentCandidate } from "../editor";

export interface EditorRoom {
  id: string;
  name: string;
  private: boolean;
  memberIds: readonly string[];
}

export interface EditorWorld {
  rooms: EditorRoom[];
  room(id: string | null): EditorRoom | null;
  /** The agents offered for a room, the current one kept. */
  agents(roomId: string | null, currentId: string | null): { id: string; label: string }[];
  agentName(id: string | null | undefined): string;
}

export function useEditorWorld(): EditorWorld {
  const ws = useWorkspace();
  const { state, agents } = ws;
  return useMemo(() => {
    const rooms = [...state.conversations.values()]
      .filter((c) => c.kind === "room" && !c.archivedAt)
      .map((c) => ({
        id: c.id,
        name: c.name ?? "",
        private: !!c.private,
        memberIds: c.memberIds ?? [],
      }))
      .sort((a, b) => a.name.localeCompare(b.name));
    const candidates: AgentCandidate[] = agents
      .filter((a) => !a.removedAt)
      .map((a) => ({
        id: a.id,
        name: a.displayName,
        usable: ws.canUseAgent(a.id),
        job: !!a.agent?.job,
        hidden: !!a.hidden,
        online: ws.agentOnline(a.id),
      }));
    const room = (id: string | null) => rooms.find((r) => r.id === id) ?? null;
    return {
      rooms,
      room,
      agents: (roomId, currentId) => agentChoices(candidates, room(roomId), currentId),
      agentName: (id) => (id ? (ws.member(id)?.displayName ?? "") : ""),
    };
  }, [state.conversations, agents, ws]);
}
