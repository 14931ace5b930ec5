// What an agent remembers from one chat: the panel beside the chat and its data.
import type { ReactNode } from "react";
import type { Conversation, Member } from "../../../lib/api/types";
import type { MemoryRecord } from "../../memory/types";

export interface ChatMemory {
  loading: boolean;
  /** Learned from or kept for this chat, newest first. */
  here: MemoryRecord[];
  /** Kept for the viewer from elsewhere, pinned first. */
  forYou: MemoryRecord[];
  /** Here-memories new since the panel was last seen, not added by the viewer. */
  fresh: MemoryRecord[];
  /** Marks the chat's memory seen (opening the panel). */
  markSeen(): void;
}

/** Loads the agent's memories for a chat and keeps them fresh. */
export function useChatMemory(_chat: Conversation, _agent: Member | undefined): ChatMemory {
  return { loading: true, here: [], forYou: [], fresh: [], markSeen() {} };
}

export interface ChatMemoryPanelProps {
  chat: Conversation;
  agent: Member;
  memory: ChatMemory;
  onClose(): void;
}

export function ChatMemoryPanel(_props: ChatMemoryPanelProps): ReactNode {
  return null;
}
