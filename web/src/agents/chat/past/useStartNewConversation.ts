// "Start a new conversation": the chat's current conversation moves under past ones.
import { useCallback } from "react";
import type { Conversation } from "../../../lib/api/types";
import { useAction } from "../../useAction";
import { useChatClient } from "../client";
import { newConversationToast } from "./phrases";

/** Resets the chat and says so; a refusal toasts the server's message. */
export function useStartNewConversation(
  chat: Conversation,
  agentName: string,
): () => Promise<void> {
  const client = useChatClient();
  const { run } = useAction();
  const chatId = chat.id;
  return useCallback(async () => {
    await run("reset", () => client.reset(chatId), newConversationToast(agentName));
  }, [run, client, chatId, agentName]);
}
