// The "Memory" section of an agent's settings: loads the memory and shows `MemoryView`; its
// mark is the number of live memories.
import { useCallback } from "react";
import { featureError } from "../../../lib/api/features";
import { useWorkspace } from "../../../lib/live";
import { sendBus } from "../../../shell/bus";
import { Button, Isolate } from "../../../ui";
import type { SectionMark } from "../../settings";
import { GrantsPanel } from "../../sharing";
import { isLive } from "../rules";
import { useAgentMemories, useAgentStats } from "./loader";
import { MemoryView } from "./MemoryView";

/** Opens a conversation (Settings close) and, with a message, jumps to it. */
export function openConversation(roomId: string, messageId?: string | null): void {
  sendBus("pellmora:open-conversation", { id: roomId });
  if (messageId) sendBus("pellmora:jump", { roomId, messageId });
}

export function MemorySection({ agentId }: { agentId: string }) {
  const ws = useWorkspace();
  const agent = ws.member(agentId);
  const { memories, error, setMemories, reload } = useAgentMemories(agentId);
  const { stats, reload: reloadStats } = useAgentStats(agentId);
  const owner = agent?.agent?.ownerMemberId;
  const canEdit = (!!ws.me && owner === ws.me.id) || ws.decidesAsOwner(agentId);
  const onNumbersChanged = useCallback(() => reloadStats(), [reloadStats]);

  if (!agent) return null;
  if (!memories && error) {
    return (
      <div className="pm-memory__failed" role="alert">
        <p>
          Couldn't load what <Isolate>{agent.displayName}</Isolate> remembers:{" "}
          {featureError(error, ws.state.workspace, "agent-memory")}
        </p>
        <Button size="sm" variant="secondary" onClick={reload}>
          Try again
        </Button>
      </div>
    );
  }
  return (
    <>
      <MemoryView
        agent={agent}
        memories={memories}
        setMemories={setMemories}
        stats={stats}
        canEdit={canEdit}
        openConversation={openConversation}
        onNumbersChanged={onNumbersChanged}
      />
      <GrantsPanel agentId={agentId} />
    </>
  );
}

/** The section's mark: how many live memories the agent has, once they're loaded. */
export function useMemorySectionMark(agentId: string): SectionMark | null {
  const { memories } = useAgentMemories(agentId);
  if (!memories) return null;
  return { text: String(memories.filter(isLive).length), tone: "count" };
}
