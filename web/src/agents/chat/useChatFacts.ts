// The chat's agent as the store has it now: who it is, whose it is, where it runs and whether
// it is busy or waits for approval here.
import { useMemo } from "react";
import { useWorkspace, type Conversation } from "../../lib/live";
import { chatFacts, type ChatFacts } from "./logic";

export function useChatFacts(chat: Conversation): ChatFacts {
  const ws = useWorkspace();
  const { members, gateways, runs } = ws.state;
  const agentId = chat.agentId ?? "";
  const viewerId = ws.me?.id;
  return useMemo(() => {
    const agent = agentId ? members.get(agentId) : undefined;
    const ownerId = agent?.agent?.ownerMemberId;
    const gatewayId = agent?.agent?.gatewayId;
    let approval = false;
    let running = false;
    for (const run of runs.values()) {
      if (run.roomId === chat.id && run.status === "approval") approval = true;
      if (agentId && run.agentMemberId === agentId && run.status === "running") running = true;
    }
    return chatFacts({
      agent,
      viewerId,
      owner: ownerId ? members.get(ownerId) : undefined,
      gateway: gatewayId ? gateways.get(gatewayId) : undefined,
      approval,
      running,
      canUse: ws.canUseAgent(agentId),
      manages: ws.canManageAgent(agentId),
    });
    // The look-ups read the members and viewer listed here.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [agentId, chat.id, members, gateways, runs, viewerId]);
}
