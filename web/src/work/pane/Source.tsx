// Where the task came from: the message's author and place, and its excerpt; opens the message.
import { useLive, useWorkspace } from "../../lib/live";
import { jumpToMessage } from "../todos/parts/navigate";
import type { TaskRecord } from "./taskLogic";

export interface SourceProps {
  task: TaskRecord;
  onJump?: (at: { roomId: string; messageId: string; parentId: string | null }) => void;
}

const jumpDefault: NonNullable<SourceProps["onJump"]> = ({ roomId, messageId, parentId }) =>
  jumpToMessage(roomId, messageId, parentId);

export function Source({ task, onJump = jumpDefault }: SourceProps) {
  const ws = useWorkspace();
  const source = task.source;
  const roomId = source?.roomId ?? null;
  const conversation = useLive((s) =>
    roomId ? (s.conversations.get(roomId) ?? s.archived.get(roomId)) : undefined,
  );
  if (!source?.messageId) return null;
  let place = "a conversation";
  if (conversation?.kind === "room") place = `#${conversation.name ?? ""}`;
  else if (conversation) place = ws.conversationTitle(conversation);
  const author = source.authorId ? ws.displayName(source.authorId) : "Someone";
  const messageId = source.messageId;
  return (
    <section className="tp-source">
      <button
        type="button"
        className="tp-source__button"
        disabled={!!source.deleted || !roomId}
        onClick={() => roomId && onJump({ roomId, messageId, parentId: source.parentId ?? null })}
      >
        <span className="tp-source__from">
          {author} in {place}
        </span>
        <span className="tp-source__excerpt">
          {source.deleted ? "The message was deleted." : (source.excerpt ?? "")}
        </span>
      </button>
    </section>
  );
}
