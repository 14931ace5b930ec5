// The past conversation being read in an agent chat: opening one loads its pages, and a jump
// to a message of another conversation opens that conversation with the message flashed.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { errorText } from "../../../lib/api/errors";
import type { Conversation, Message } from "../../../lib/api/types";
import { useToast } from "../../../ui";
import { useChatClient } from "../client";
import type { ChatConversation } from "../types";
import { loadPages } from "./pages";

/** The most of a past conversation held at once. */
export const PAST_MAX = 1_000;

export interface PastView {
  /** The past conversation being viewed, or null for the current one. */
  conversation: ChatConversation | null;
  messages: Message[];
  loading: boolean;
  /** A message of the open past conversation to flash, once its pages are in. */
  flashId?: string;
  flashSeq?: number;
  open(conversation: ChatConversation, flashId?: string): void;
  /** Opens a conversation of this chat by id (an import's "Open"); the current one closes. */
  openById(conversationId: string, flashId?: string): Promise<void>;
  close(): void;
}

export interface PastViewOptions {
  chat: Conversation;
  /** Messages of the current conversation, to tell whether a flash target is among them. */
  currentMessages: readonly Message[];
  /** A jump to a message of this chat. */
  flash?: { messageId: string; seq: number } | null;
}

interface Shown {
  chatId: string;
  conversation: ChatConversation;
  messages: Message[];
  loading: boolean;
  flashId?: string;
}

export function usePastView({ chat, currentMessages, flash }: PastViewOptions): PastView {
  const client = useChatClient();
  const toast = useToast();
  const chatId = chat.id;
  const [shown, setShown] = useState<Shown | null>(null);
  const [flashSeq, setFlashSeq] = useState(0);
  // Each open or close takes a new ticket; pages of an older ticket are dropped.
  const ticket = useRef(0);

  const close = useCallback(() => {
    ticket.current += 1;
    setShown(null);
  }, []);

  const open = useCallback(
    (conversation: ChatConversation, flashId?: string) => {
      if (conversation.current) {
        close();
        return;
      }
      const mine = ++ticket.current;
      setShown({ chatId, conversation, messages: [], loading: true });
      const page = (before: string | null) =>
        client.conversationMessages(chatId, conversation.id, before);
      loadPages(page, {
        max: PAST_MAX,
        onPage: (held) => {
          if (ticket.current === mine) setShown((s) => s && { ...s, messages: held });
        },
      }).then(
        (messages) => {
          if (ticket.current !== mine) return;
          setShown((s) => s && { ...s, messages, loading: false, flashId });
          // The list is asked to jump only once the message can be in it.
          if (flashId) setFlashSeq((n) => n + 1);
        },
        (error: unknown) => {
          if (ticket.current !== mine) return;
          toast(errorText(error), { tone: "danger" });
          close();
        },
      );
    },
    [chatId, client, toast, close],
  );

  const openById = useCallback(
    async (conversationId: string, flashId?: string) => {
      try {
        const list = await client.conversations(chatId);
        const found = list.find((c) => c.id === conversationId);
        if (found) open(found, flashId);
      } catch (error) {
        toast(errorText(error), { tone: "danger" });
      }
    },
    [chatId, client, open, toast],
  );

  // Another chat shown: nothing of this one stays open.
  useEffect(() => close, [chatId, close]);

  // A jump to a message not among the current conversation's: find its conversation.
  const currentRef = useRef(currentMessages);
  currentRef.current = currentMessages;
  const shownRef = useRef(shown);
  shownRef.current = shown;
  const flashTarget = flash?.messageId;
  const flashAsk = flash?.seq;
  useEffect(() => {
    if (!flashTarget) return;
    let stale = false;
    const openNow = shownRef.current;
    if (currentRef.current.some((m) => m.id === flashTarget)) {
      if (openNow) close();
      return;
    }
    if (openNow && !openNow.loading && openNow.messages.some((m) => m.id === flashTarget)) {
      setShown((s) => s && { ...s, flashId: flashTarget });
      setFlashSeq((n) => n + 1);
      return;
    }
    client.messageConversation(chatId, flashTarget).then(
      (where) => {
        if (stale) return;
        if (where.current) close();
        else void openById(where.conversationId, flashTarget);
      },
      (error: unknown) => {
        if (!stale) toast(errorText(error), { tone: "danger" });
      },
    );
    return () => {
      stale = true;
    };
  }, [flashTarget, flashAsk, chatId, client, close, openById, toast]);

  const live = shown && shown.chatId === chatId ? shown : null;
  return useMemo(
    () => ({
      conversation: live?.conversation ?? null,
      messages: live?.messages ?? [],
      loading: live?.loading ?? false,
      flashId: live?.loading ? undefined : live?.flashId,
      flashSeq,
      open,
      openById,
      close,
    }),
    [live, flashSeq, open, openById, close],
  );
}
