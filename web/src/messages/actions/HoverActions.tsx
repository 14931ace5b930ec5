// The bar over a message shown on hover or keyboard focus: quick reactions, the emoji picker,
// thread, edit, to-do and save toggles, and the "More actions" menu.
import { useCallback, useEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { EmojiGlyph, EmojiPicker, NO_FILE_STORAGE, quickReactions, recordUse } from "../../emoji";
import { DEFAULT_CAPABILITIES, useLive, useLiveWorkspace, type Conversation } from "../../lib/live";
import { IconButton } from "../../ui";
import { usePopoutDocument } from "../../ui/popout";
import { placementStyle, usePopupPlacement } from "../../ui/popup";
import { useMessageSlots } from "../slots";
import type { MessageRecord } from "../types";
import { MoreMenu } from "./MoreMenu";
import { MENU_SPACE, MENU_SPACE_PLAIN, PICKER_SPACE, MIN_POP_HEIGHT, hoverSet } from "./rules";
import { useSaved } from "./saved";
import { useMessageOps } from "./useMessageOps";
import "./actions.css";

export interface HoverActionsProps {
  message: MessageRecord;
  conversation: Conversation | undefined;
  inRoom: boolean;
  /** The row's element: the bar wakes when it is first hovered or focused. */
  rowRef: React.RefObject<HTMLElement | null>;
  /** Opens the row's inline editor; absent when the message isn't editable. */
  onEdit?: () => void;
  onOpenThread?: (message: MessageRecord) => void;
  onShare?: (message: MessageRecord) => void;
}

type Popover = "picker" | "menu";

/**
 * Renders its buttons once the row is first hovered or focused, so long lists stay light; the
 * quick reactions are ranked afresh each time.
 */
export function HoverActions(props: HoverActionsProps) {
  const { rowRef } = props;
  const [quick, setQuick] = useState<string[] | null>(null);
  useEffect(() => {
    const row = rowRef.current;
    if (!row) return;
    const wake = () => setQuick(quickReactions());
    row.addEventListener("pointerenter", wake);
    row.addEventListener("focusin", wake);
    return () => {
      row.removeEventListener("pointerenter", wake);
      row.removeEventListener("focusin", wake);
    };
  }, [rowRef]);
  if (!quick) return null;
  return <HoverBar {...props} quick={quick} />;
}

function HoverBar({
  message,
  conversation,
  inRoom,
  onEdit,
  onOpenThread,
  onShare,
  quick,
}: HoverActionsProps & { quick: string[] }) {
  const live = useLiveWorkspace();
  const slots = useMessageSlots();
  const capabilities = useLive((s) => s.workspace?.capabilities) ?? DEFAULT_CAPABILITIES;
  const features = capabilities.features ?? [];
  const messageActions = features.includes("message-actions");
  const ops = useMessageOps(message);
  const saved = useSaved(ops.scope, message.id);
  const show = hoverSet(message, {
    conversation,
    myId: live.viewer.memberId,
    threads: inRoom && !!onOpenThread,
    editable: !!onEdit,
  });

  const { doc } = usePopoutDocument();
  const barRef = useRef<HTMLDivElement>(null);
  const popRef = useRef<HTMLDivElement>(null);
  const [open, setOpen] = useState<Popover | null>(null);
  // On the page's top layer, beside the bar: it takes the room it needs where the window has
  // it, and no list or panel clips it.
  const place = usePopupPlacement(
    barRef,
    open !== null,
    {
      flipBelow: open === "picker" ? PICKER_SPACE : messageActions ? MENU_SPACE : MENU_SPACE_PLAIN,
      minHeight: MIN_POP_HEIGHT,
      align: "end",
    },
    popRef,
  );

  const close = useCallback(
    (refocus = false) => {
      const popup = open === "menu" ? "menu" : "dialog";
      const trigger = barRef.current?.querySelector<HTMLElement>(`[aria-haspopup="${popup}"]`);
      setOpen(null);
      if (refocus) trigger?.focus();
    },
    [open],
  );

  useEffect(() => {
    if (!open) return;
    const onDown = (event: Event) => {
      const target = event.target as Element | null;
      if (barRef.current?.contains(target) || popRef.current?.contains(target)) return;
      // The picker's "Add an emoji" dialog lives in a portal; pressing in it isn't outside.
      if (target?.closest?.(".pm-modal-scrim")) return;
      setOpen(null);
    };
    doc.addEventListener("pointerdown", onDown, true);
    return () => doc.removeEventListener("pointerdown", onDown, true);
  }, [open, doc]);

  const toggle = (which: Popover) => setOpen((now) => (now === which ? null : which));

  const react = (emoji: string) => {
    recordUse(emoji);
    void ops.react(emoji);
  };

  if (!show.react && !show.replyInThread && !show.edit && !show.rest) return null;
  return (
    <div
      ref={barRef}
      className="pm-msg-actions"
      role="toolbar"
      aria-label="Message actions"
      data-open={open ?? undefined}
      onKeyDown={(e) => {
        if (e.key === "Escape" && open) {
          e.stopPropagation();
          close(true);
        }
      }}
    >
      {show.react &&
        quick.map((emoji) => (
          <button
            key={emoji}
            type="button"
            className="pm-msg-actions__quick"
            aria-label={`React with ${emoji}`}
            title={`React with ${emoji}`}
            onClick={() => react(emoji)}
          >
            <EmojiGlyph emoji={emoji} />
          </button>
        ))}
      {show.react && (
        <IconButton
          icon="smile-plus"
          label="Add reaction"
          size="sm"
          aria-haspopup="dialog"
          aria-expanded={open === "picker"}
          onClick={() => toggle("picker")}
        />
      )}
      {show.replyInThread && onOpenThread && (
        <IconButton
          icon="message-square-reply"
          label="Reply in thread"
          size="sm"
          onClick={() => onOpenThread(message)}
        />
      )}
      {show.edit && onEdit && (
        <IconButton icon="pencil" label="Edit message" size="sm" onClick={onEdit} />
      )}
      {show.rest && slots.todoToggle?.(message)}
      {show.rest && (
        <IconButton
          icon={saved ? "bookmark-check" : "bookmark"}
          label={saved ? "Saved for later" : "Save for later"}
          size="sm"
          aria-pressed={saved}
          onClick={() => void ops.setSaved(!saved)}
        />
      )}
      {show.rest && (
        <IconButton
          icon="ellipsis"
          label={messageActions ? "More actions" : "More"}
          size="sm"
          aria-haspopup="menu"
          aria-expanded={open === "menu"}
          onClick={() => toggle("menu")}
        />
      )}
      {open &&
        createPortal(
          <div
            ref={popRef}
            className="pm-msg-pop"
            data-upward={place?.upward || undefined}
            // Placed before the first paint; see-through rather than hidden until then, so the
            // picker can take focus as it mounts.
            style={place ? placementStyle(place) : { position: "fixed", opacity: 0 }}
          >
            {open === "picker" ? (
              <EmojiPicker
                onPick={(emoji) => {
                  setOpen(null);
                  void ops.react(emoji);
                }}
                onClose={() => close(true)}
                canAdd={!!capabilities.files}
                addReason={NO_FILE_STORAGE}
                api={live.api}
              />
            ) : (
              <MoreMenu
                message={message}
                conversation={conversation}
                features={features}
                deleteMinutes={capabilities.messageDeleteMinutes}
                ops={ops}
                onShare={onShare}
                onClose={close}
              />
            )}
          </div>,
          doc.body,
        )}
    </div>
  );
}
