// Calls with an agent live elsewhere: a voice host fills this context with the chat's call
// button and call bar. Without one the chat shows neither.
import { createContext, type ReactNode } from "react";
import type { Conversation, Member } from "../../lib/live";

export interface ChatCallButtonProps {
  chat: Conversation;
  agent: Member;
  /** The agent's computer or the viewer's connection is offline: no call can start. */
  disabled: boolean;
}

export interface ChatCallHostValue {
  /**
   * The header's call button ("Call {agent}", pressed "On a call with {agent}" while this chat's
   * call is open: `callButtonLabel`); null while calls are off for the workspace.
   */
  callButton(props: ChatCallButtonProps): ReactNode;
  /** The bar above the messages while the open call belongs to this chat, else null. */
  callBar(chatId: string): ReactNode;
}

export const ChatCallHost = createContext<ChatCallHostValue | null>(null);
