// "Share {author}'s answer": the answer, quoted, posted to one of the viewer's rooms.
import { useMemo, useState } from "react";
import type { Message } from "../../../lib/api/types";
import { plainText, useWorkspace } from "../../../lib/live";
import { cut } from "../../../lib/live/text";
import { sendBus } from "../../../shell/bus";
import { Button, Choices, Modal, useToast } from "../../../ui";
import { useAction } from "../../useAction";
import { useChatClient } from "../client";
import "./share.css";

/** How much of the answer the dialog shows. */
export const SHARE_PREVIEW_CHARS = 280;

/** The answer as plain text: its first 280 characters, and "…" when there is more. */
export function answerPreview(body: string): string {
  const text = plainText(body);
  const shown = cut(text, SHARE_PREVIEW_CHARS);
  return shown === text ? text : `${shown}…`;
}

/** The room chosen first: "general" when the viewer is in it, else the first. */
export function firstRoom(rooms: readonly { id: string; name: string }[]): string | null {
  return (rooms.find((r) => r.name === "general") ?? rooms[0])?.id ?? null;
}

const POSTED_NOTE =
  "It's posted as your message, quoted, saying it came from your private chat. It doesn't start any agent.";

export interface ShareAnswerDialogProps {
  chatId: string;
  message: Message;
  onClose(): void;
}

export function ShareAnswerDialog({ chatId, message, onClose }: ShareAnswerDialogProps) {
  const ws = useWorkspace();
  const client = useChatClient();
  const toast = useToast();
  const { busy, run } = useAction();
  const rooms = useMemo(() => ws.rooms.filter((r) => r.joined), [ws.rooms]);
  const [chosen, setChosen] = useState<string | null>(null);
  const room = rooms.find((r) => r.id === (chosen ?? firstRoom(rooms))) ?? null;
  const author = ws.member(message.authorMemberId)?.displayName;

  const share = async () => {
    if (!room) return;
    const answer = await run("share", () => client.shareAnswer(chatId, message.id, room.id));
    if (!answer) return;
    onClose();
    const openId = answer.roomId || room.id;
    toast(`Shared in #${room.name}`, {
      action: "Open",
      onAction: () => sendBus("pellmora:open-conversation", { id: openId }),
    });
  };

  return (
    <Modal
      width={460}
      header={`Share ${author ? `${author}'s` : "this"} answer`}
      onClose={onClose}
      className="pm-share-answer"
      footer={
        <>
          <Button variant="secondary" onClick={onClose}>
            Cancel
          </Button>
          <Button icon="share" disabled={!room || busy !== null} onClick={() => void share()}>
            {room ? `Share in #${room.name}` : "Share"}
          </Button>
        </>
      }
    >
      <blockquote className="pm-share-answer__quote">{answerPreview(message.body)}</blockquote>
      <p className="pm-share-answer__note">{POSTED_NOTE}</p>
      {rooms.length === 0 ? (
        <p className="pm-share-answer__note" role="status">
          {"You're not in any room yet."}
        </p>
      ) : (
        <div className="pm-share-answer__rooms">
          <Choices
            legend="Room"
            options={rooms.map((r) => ({ id: r.id, label: `#${r.name}` }))}
            value={room?.id}
            onChange={setChosen}
          />
        </div>
      )}
    </Modal>
  );
}
