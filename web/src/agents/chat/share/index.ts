// Copying an agent chat as Markdown and sharing the agent's last answer to a room.
import type { ReactNode } from "react";
import type { Conversation, Member, Message } from "../../../lib/api/types";
import type { SlotMenuEntry } from "../../../messages/slots";

export interface ChatShareOptions {
  chat: Conversation;
  agent: Member | undefined;
  /** The open past conversation's id; the current one when null. */
  pastConversationId: string | null;
  /** The messages shown now, to find the last answer. */
  messages: readonly Message[];
}

export interface ChatShare {
  copyMarkdown(): Promise<void>;
  /** Opens "Share {author}'s answer" for the last answer, or for the message given. */
  shareAnswer(message?: Message): void;
  /** The last message an agent wrote with a body; null until the agent has answered. */
  lastAnswer: Message | null;
  /** The message menu's "Share to a room…". */
  menuShare(message: Message): SlotMenuEntry | null;
  /** The share dialog while open. */
  dialog: ReactNode;
}

export function useChatShare(_options: ChatShareOptions): ChatShare {
  return {
    copyMarkdown: async () => {},
    shareAnswer() {},
    lastAnswer: null,
    menuShare: () => null,
    dialog: null,
  };
}
