// The agent-chat client: opening a chat, its past conversations, sharing an answer and
// importing history, typed over the main REST client.
import { useMemo } from "react";
import type { Api } from "../../lib/api/client";
import type { Conversation, Message } from "../../lib/api/types";
import { useWorkspace } from "../../lib/live";
import type {
  ChatConversation,
  HistoryFolder,
  HistoryRuntime,
  HistorySession,
  ImportResult,
  MessageConversation,
  SessionPreview,
} from "./types";

export type ChatClient = ReturnType<typeof chatClient>;

type ChatApi = Pick<
  Api,
  | "agentChat"
  | "resetAgentChat"
  | "chatConversations"
  | "chatConversationMessages"
  | "continueChatConversation"
  | "chatMessageConversation"
  | "shareAnswer"
  | "historyFolders"
  | "historySessions"
  | "historyPreview"
  | "importHistory"
  | "removeImport"
  | "messages"
  | "setNotify"
>;

export function chatClient(api: ChatApi) {
  return {
    /** Opens the viewer's chat with an agent, creating it the first time. */
    open: (agentId: string) => api.agentChat(agentId, {}),
    /** Moves the current conversation under past ones; the next message starts fresh. */
    reset: (chatId: string) => api.resetAgentChat<unknown>(chatId, {}),
    conversations: (chatId: string) => api.chatConversations<ChatConversation[]>(chatId),
    /** One page of a past conversation, oldest first; `before` is a `createdAt`. */
    conversationMessages: (chatId: string, conversationId: string, before?: string | null) =>
      api.chatConversationMessages<Message[]>(chatId, conversationId, before),
    /** One page of the current conversation, oldest first. */
    messages: (chatId: string, before?: string | null) => api.messages(chatId, before),
    continueConversation: (chatId: string, conversationId: string) =>
      api.continueChatConversation<unknown>(chatId, conversationId, {}),
    messageConversation: (chatId: string, messageId: string) =>
      api.chatMessageConversation<MessageConversation>(chatId, messageId),
    shareAnswer: (chatId: string, messageId: string, toRoomId: string) =>
      api.shareAnswer<{ roomId: string; id?: string }>(chatId, { messageId, toRoomId }),
    setNotify: (chatId: string, notify: "all" | "mentions" | "off") =>
      api.setNotify<Conversation>(chatId, { notify }),
    folders: (chatId: string, gatewayId: string) =>
      api.historyFolders<{ folders: HistoryFolder[] }>(chatId, gatewayId),
    sessions: (chatId: string, gatewayId: string, folder: string) =>
      api.historySessions<{ sessions: HistorySession[] }>(chatId, { gatewayId, folder }),
    preview: (chatId: string, gatewayId: string, runtime: HistoryRuntime, sessionId: string) =>
      api.historyPreview<SessionPreview>(chatId, runtime, sessionId, gatewayId),
    importSessions: (
      chatId: string,
      gatewayId: string,
      sessions: { runtime: HistoryRuntime; sessionId: string }[],
    ) => api.importHistory<{ results: ImportResult[] }>(chatId, { gatewayId, sessions }),
    removeImport: (chatId: string, importId: string) => api.removeImport<unknown>(chatId, importId),
  };
}

/** The agent-chat client of the current account and workspace. */
export function useChatClient(): ChatClient {
  const { api } = useWorkspace();
  return useMemo(() => chatClient(api), [api]);
}
