// "Past conversations": the conversations of an agent chat, newest first as the server lists
// them; picking one opens it in the chat.
import { useEffect, useState } from "react";
import { errorText } from "../../../lib/api/errors";
import type { Conversation } from "../../../lib/api/types";
import { Button, Icon, Modal, useToast } from "../../../ui";
import { useChatClient } from "../client";
import type { ChatConversation } from "../types";
import { conversationMeta, nothingEarlier } from "./phrases";
import "./past.css";

export interface PastConversationsDialogProps {
  chat: Conversation;
  importAllowed: boolean;
  onOpen(conversation: ChatConversation): void;
  onImport(): void;
  onClose(): void;
}

type Listing = { state: "loading" } | { state: "failed"; error: string } | ChatConversation[];

export function PastConversationsDialog({
  chat,
  importAllowed,
  onOpen,
  onImport,
  onClose,
}: PastConversationsDialogProps) {
  const client = useChatClient();
  const toast = useToast();
  const [listing, setListing] = useState<Listing>({ state: "loading" });

  useEffect(() => {
    let gone = false;
    client.conversations(chat.id).then(
      (list) => {
        if (!gone) setListing(list);
      },
      (error: unknown) => {
        if (gone) return;
        const text = errorText(error);
        toast(text, { tone: "danger" });
        setListing({ state: "failed", error: text });
      },
    );
    return () => {
      gone = true;
    };
  }, [chat.id, client, toast]);

  const now = new Date();
  let body;
  if (!Array.isArray(listing)) {
    body = (
      <p className="pm-past__note" role={listing.state === "failed" ? "alert" : "status"}>
        {listing.state === "failed" ? listing.error : "Loading…"}
      </p>
    );
  } else {
    body = (
      <>
        {listing.length > 0 && (
          <ul className="pm-past__list" aria-label="Conversations">
            {listing.map((c) => (
              <li key={c.id}>
                <button
                  type="button"
                  className="pm-past__row"
                  data-current={c.current || undefined}
                  onClick={() => {
                    onOpen(c);
                    onClose();
                  }}
                >
                  <Icon
                    name={c.imported ? "download" : c.current ? "message-square" : "history"}
                    size={16}
                    className="pm-past__icon"
                  />
                  <span className="pm-past__text">
                    <span className="pm-past__title">{c.title}</span>
                    <span className="pm-past__meta">{conversationMeta(c, now)}</span>
                  </span>
                </button>
              </li>
            ))}
          </ul>
        )}
        {listing.length <= 1 && <p className="pm-past__note">{nothingEarlier(importAllowed)}</p>}
      </>
    );
  }

  return (
    <Modal
      width={520}
      header="Past conversations"
      onClose={onClose}
      footer={
        importAllowed ? (
          <Button variant="secondary" icon="download" onClick={onImport}>
            Import history…
          </Button>
        ) : undefined
      }
    >
      {body}
    </Modal>
  );
}
