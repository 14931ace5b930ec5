// The message's content: the rendered Markdown body (folded when long), "Message deleted", or
// the view of a special content in its place.
import { useLayoutEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { MarkdownSurface } from "../../lib/markdown";
import { Icon } from "../../ui";
import { PollView } from "../polls";
import { SPECIAL_NAMES, useMessageSlots, type SpecialKind } from "../slots";
import type { MessageRecord } from "../types";
import type { RoomEntry } from "../../lib/live";
import { bodies } from "./bodyCache";
import { watchHeight } from "./heights";
import { useRowState } from "./rowState";

/** Bodies taller than this fold to `FOLDED_HEIGHT`. */
export const FOLD_ABOVE = 520;
export const FOLDED_HEIGHT = 380;

const SPECIAL_ORDER: SpecialKind[] = ["taskCard", "voiceCall", "huddle", "scheduledHuddle", "app"];

function present(value: unknown): boolean {
  return value !== undefined && value !== null && value !== false;
}

/**
 * The special content shown in place of the body, if any (polls aside). A task card whose task
 * block came with the message is drawn by the blocks below.
 */
export function specialKindOf(message: MessageRecord): SpecialKind | null {
  const taskBlock = message.blocks?.some((b) => b.type === "task") ?? false;
  return (
    SPECIAL_ORDER.find((kind) => present(message[kind]) && !(kind === "taskCard" && taskBlock)) ??
    null
  );
}

export function DeletedBody() {
  return (
    <div className="pm-msg__deleted">
      <Icon name="trash-2" size={14} />
      Message deleted
    </div>
  );
}

export function SpecialBody({ message, kind }: { message: MessageRecord; kind: SpecialKind }) {
  const slots = useMessageSlots();
  const view = slots.special?.[kind];
  const shown: ReactNode = view ? view(message) : null;
  if (shown !== null && shown !== undefined) return <div className="pm-msg__special">{shown}</div>;
  return <div className="pm-msg__special pm-msg__special--empty">{SPECIAL_NAMES[kind]}</div>;
}

export function PollBody({ message }: { message: MessageRecord }) {
  return (
    <div className="pm-msg__special">
      <PollView message={message} />
    </div>
  );
}

interface MarkdownBodyProps {
  body: string;
  rooms: MessageRecord["rooms"];
  roomMention: boolean | undefined;
  /** The renderer's look-ups follow these; a change renders the body again. */
  memberCount: number;
  roomList: readonly RoomEntry[];
  after?: ReactNode;
  /** Keeps the fold's state above the row. */
  messageId?: string;
}

export function MarkdownBody({
  body,
  rooms,
  roomMention,
  memberCount,
  roomList,
  after,
  messageId,
}: MarkdownBodyProps) {
  const html = useMemo(
    () => bodies.html(body, { rooms, roomMention }),
    // The member count and the room list stand for the renderer's look-ups.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [body, rooms, roomMention, memberCount, roomList],
  );
  const ref = useRef<HTMLDivElement>(null);
  const [tall, setTall] = useState(false);
  const [open, setOpen] = useRowState(messageId, "fold", false);

  // The text's own height, which the fold doesn't cap, from the shared resize observer: a
  // layout read here would lay out every row of a long list as it mounts. Watched from a layout
  // effect so that a tall body is folded before its first paint.
  useLayoutEffect(() => {
    const text = ref.current?.firstElementChild;
    if (!text) return;
    return watchHeight(text, (height) => setTall(height > FOLD_ABOVE));
  }, []);

  const folded = tall && !open;
  return (
    <>
      <div className={`pm-msg__body${folded ? " pm-msg__body--folded" : ""}`}>
        <div
          ref={ref}
          className="pm-msg__foldbox"
          style={folded ? { maxHeight: FOLDED_HEIGHT } : undefined}
        >
          <MarkdownSurface html={html} className="pm-msg__text" />
        </div>
        {after}
      </div>
      {tall && (
        <button
          type="button"
          className="pm-msg__fold"
          aria-expanded={open}
          onClick={() => setOpen((o) => !o)}
        >
          {open ? "Show less" : "Read more"}
          <Icon
            name="chevron-down"
            size={14}
            className={open ? "pm-msg__chevron--up" : undefined}
          />
        </button>
      )}
    </>
  );
}
