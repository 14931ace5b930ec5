// Below the body: where a copy to oneself came from, link previews, blocks or a relay card, and
// the files.
import { conversationTitle, useLive } from "../../lib/live";
import { sendBus } from "../../shell/bus";
import { BlocksView } from "../blocks";
import { FilesBlock } from "../files";
import { LinkPreviews } from "../links";
import type { MessageRecord } from "../types";
import type { RowWorld } from "./world";

type SavedFrom = NonNullable<MessageRecord["savedFrom"]>;

function SentFrom({ from, world }: { from: SavedFrom; world: RowWorld }) {
  const roomId = from.roomId ?? null;
  const source = useLive((s) =>
    roomId ? (s.conversations.get(roomId) ?? s.archived.get(roomId)) : undefined,
  );
  const where = from.roomName
    ? `#${from.roomName}`
    : source
      ? conversationTitle(source, world.members, world.myId) || "a conversation"
      : "a conversation";
  const text = `Sent from ${where}${from.authorName ? ` · ${from.authorName}` : ""}`;
  const gone = !source || !from.messageId;
  return (
    <button
      type="button"
      className="pm-msg__sentfrom"
      disabled={gone}
      title={gone ? "You can't open that conversation any more" : "Open the original"}
      onClick={() =>
        sendBus("pellmora:jump", { roomId, messageId: from.messageId, parentId: null })
      }
    >
      {text}
    </button>
  );
}

export function Attachments({
  message,
  world,
  mine,
}: {
  message: MessageRecord;
  world: RowWorld;
  mine: boolean;
}) {
  const blocky = !!message.blocks?.length || !!message.card;
  const files = message.attachments ?? [];
  return (
    <div className="pm-msg__attachments">
      {message.savedFrom && <SentFrom from={message.savedFrom} world={world} />}
      {!message.bot && !blocky && message.body && (
        <LinkPreviews message={message} canRemove={mine} />
      )}
      {blocky && <BlocksView message={message} />}
      {(files.length > 0 || (message.filesRemoved ?? 0) > 0) && (
        <FilesBlock files={files} removed={message.filesRemoved ?? 0} />
      )}
    </div>
  );
}
