// Importing a person's Claude Code and Codex sessions into their chat with an agent, and the
// request the agent page leaves for a chat to open it.
import type { ReactNode } from "react";
import type { Conversation, Member } from "../../../lib/api/types";

export interface HistoryImportDialogProps {
  chat: Conversation;
  agent: Member;
  onClose(): void;
  /** Opens an imported conversation as a past conversation ("Open" on the summary toast). */
  onOpenConversation(conversationId: string): void;
}

export function HistoryImportDialog(_props: HistoryImportDialogProps): ReactNode {
  return null;
}

/** Asks the chat view of `chatId` to open its import dialog (the agent page calls it). */
export function requestChatImport(_chatId: string): void {}

/** Takes a pending import request for `chatId` once, while `enabled`, and calls `open`. */
export function usePendingImport(_chatId: string, _enabled: boolean, _open: () => void): void {}
