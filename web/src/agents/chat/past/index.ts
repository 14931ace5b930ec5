// Past conversations of an agent chat: the dialog, the open one with its banner, and finding
// the conversation of a message to flash.
import type { ReactNode } from "react";
import type { Conversation, Member, Message } from "../../../lib/api/types";
import type { ChatConversation } from "../types";

export interface PastView {
  /** The past conversation being viewed, or null for the current one. */
  conversation: ChatConversation | null;
  messages: Message[];
  loading: boolean;
  /** A message of the open past conversation to flash. */
  flashId?: string;
  flashSeq?: number;
  open(conversation: ChatConversation, flashId?: string): void;
  close(): void;
}

export interface PastViewOptions {
  chat: Conversation;
  /** Messages of the current conversation, to tell whether a flash target is among them. */
  currentMessages: readonly Message[];
  /** A jump to a message of this chat. */
  flash?: { messageId: string; seq: number } | null;
}

export function usePastView(_options: PastViewOptions): PastView {
  return { conversation: null, messages: [], loading: false, open() {}, close() {} };
}

export interface PastConversationsDialogProps {
  chat: Conversation;
  importAllowed: boolean;
  onOpen(conversation: ChatConversation): void;
  onImport(): void;
  onClose(): void;
}

export function PastConversationsDialog(_props: PastConversationsDialogProps): ReactNode {
  return null;
}

export interface PastBannerProps {
  chat: Conversation;
  agent: Member | undefined;
  view: PastView;
  /** The viewer can use the agent: "Continue this conversation" is offered. */
  canUse: boolean;
}

export function PastBanner(_props: PastBannerProps): ReactNode {
  return null;
}

/** "Start a new conversation": resets the chat and says so. */
export function useStartNewConversation(
  _chat: Conversation,
  _agentName: string,
): () => Promise<void> {
  return async () => {};
}
