// Copying an agent chat as Markdown and sharing the agent's last answer to a room.
import { useCallback, useMemo, useState, type ReactNode } from "react";
import { errorText } from "../../../lib/api/errors";
import type { Conversation, Member, Message } from "../../../lib/api/types";
import { useWorkspace, type Message as LiveMessage } from "../../../lib/live";
import type { SlotMenuEntry } from "../../../messages/slots";
import type { MessageRecord } from "../../../messages/types";
import { useCopyText, useToast } from "../../../ui";
import { useChatClient } from "../client";
import { loadPages } from "../past/pages";
import { agentNameOf } from "../past/phrases";
import { EXPORT_MAX, chatMarkdown } from "./markdown";
import { ShareAnswerDialog } from "./ShareAnswerDialog";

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

export const COPIED_TEXT = "Chat copied as Markdown";
export const COPY_FAILED = "Couldn't copy the chat.";

export function useChatShare({
  chat,
  agent,
  pastConversationId,
  messages,
}: ChatShareOptions): ChatShare {
  const ws = useWorkspace();
  const client = useChatClient();
  const toast = useToast();
  const copyText = useCopyText();
  const [sharing, setSharing] = useState<{ chatId: string; message: Message } | null>(null);
  const chatId = chat.id;
  const { member, displayName } = ws;

  const isAnswer = useCallback(
    (m: Message) =>
      m.kind !== "system" &&
      !!m.body.trim() &&
      !(m as LiveMessage).deleted &&
      (member(m.authorMemberId)?.kind === "agent" ||
        (!!m.authorMemberId && m.authorMemberId === (chat.agentId as string | undefined))),
    [member, chat.agentId],
  );

  const lastAnswer = useMemo(() => {
    for (let i = messages.length - 1; i >= 0; i--) {
      if (isAnswer(messages[i]!)) return messages[i]!;
    }
    return null;
  }, [messages, isAnswer]);

  const shareAnswer = useCallback(
    (message?: Message) => {
      const answer = message ?? lastAnswer;
      if (answer) setSharing({ chatId, message: answer });
    },
    [lastAnswer, chatId],
  );

  const menuShare = useCallback(
    (message: Message): SlotMenuEntry | null =>
      isAnswer(message)
        ? {
            key: "share",
            label: "Share to a room…",
            icon: "share",
            onSelect: () => setSharing({ chatId, message }),
          }
        : null,
    [isAnswer, chatId],
  );

  const workspaceName = ws.state.workspace?.name ?? "";
  const copyMarkdown = useCallback(async () => {
    const page = (before: string | null) =>
      (pastConversationId
        ? client.conversationMessages(chatId, pastConversationId, before)
        : client.messages(chatId, before)) as Promise<LiveMessage[]>;
    let held: LiveMessage[];
    try {
      held = await loadPages(page, { max: EXPORT_MAX });
    } catch (error) {
      toast(errorText(error), { tone: "danger" });
      return;
    }
    const text = chatMarkdown({
      agentName: agentNameOf(agent),
      handle: agent?.handle,
      workspaceName,
      messages: held,
      authorName: (m) =>
        member(m.authorMemberId)?.displayName ||
        (m as MessageRecord).formerAuthor?.displayName ||
        displayName(m.authorMemberId),
      now: new Date(),
    });
    let copied: boolean;
    try {
      copied = await copyText(text);
    } catch {
      copied = false;
    }
    if (copied) toast(COPIED_TEXT);
    else toast(COPY_FAILED, { tone: "danger" });
  }, [
    pastConversationId,
    client,
    chatId,
    toast,
    agent,
    workspaceName,
    member,
    displayName,
    copyText,
  ]);

  const open = sharing && sharing.chatId === chatId ? sharing : null;
  const dialog = open ? (
    <ShareAnswerDialog chatId={chatId} message={open.message} onClose={() => setSharing(null)} />
  ) : null;

  return { copyMarkdown, shareAnswer, lastAnswer, menuShare, dialog };
}
