import { useEffect, useRef, useState } from "react";
import type { HeaderActionProps } from "../../conversation/slots";
import { desktop } from "../../desktop";
import { useWorkspace, type Conversation, type NotifyLevel } from "../../lib/live";
import { sendBus } from "../../shell/bus";
import {
  CONFIRM_ARM_MS,
  Icon,
  IconButton,
  MENU_ITEMS,
  menuMove,
  useCopyText,
  useToast,
} from "../../ui";
import { useRoomCalls } from "../actions";
import { LifecycleDialog } from "../lazy";
import type { LifecycleKind } from "../lifecycle/LifecycleDialog";
import { canManageRoom } from "../roles";
import {
  NOTIFY_CHOICES,
  leaveArmedLabel,
  notifyLabel,
  roomLink,
  roomMenuEntries,
  type RoomMenuCommand,
} from "./menu";
import { usePopover } from "./usePopover";
import "../manage.css";

/** "Room options": details, edit, search, link, lifecycle, notify and leave. */
export function RoomMenuAction({ conversation: c, openDialog }: HeaderActionProps) {
  const ws = useWorkspace();
  const toast = useToast();
  const copy = useCopyText();
  const calls = useRoomCalls();
  const pop = usePopover(c.id);
  const [dialog, setDialog] = useState<LifecycleKind | null>(null);
  const name = c.name ?? "";
  const canManage = canManageRoom(c, ws.me, ws.state.workspace);

  const run = async (action: RoomMenuCommand) => {
    pop.close();
    switch (action) {
      case "details":
        return openDialog({ kind: "roomDetails" });
      case "edit":
        return openDialog({ kind: "editRoom" });
      case "search":
        return sendBus("pellmora:open-search", { query: "", roomId: c.id });
      case "copyLink": {
        const ok = await Promise.resolve()
          .then(() => copy(roomLink(ws.account.server, c.id)))
          .catch(() => false);
        return ok ? toast("Link copied") : toast("Couldn't copy the link.", { tone: "danger" });
      }
      case "restore":
        return void calls.restore(c);
      case "archive":
      case "move":
      case "delete":
        return setDialog(action);
      case "leave":
        return void calls.leave(c);
    }
  };

  return (
    <div className="pm-roomhead">
      <span ref={pop.trigger}>
        <IconButton
          icon="ellipsis"
          label="Room options"
          aria-haspopup="menu"
          aria-expanded={pop.open}
          onClick={pop.toggle}
        />
      </span>
      {pop.open && (
        <div ref={pop.panel}>
          <RoomMenuList
            room={c}
            canManage={canManage}
            onAction={(action) => void run(action)}
            onNotify={(notify) => {
              pop.close();
              void calls.setNotify(c, notify);
            }}
            name={name}
          />
        </div>
      )}
      {dialog && <LifecycleDialog kind={dialog} room={c} onClose={() => setDialog(null)} />}
    </div>
  );
}

export interface RoomMenuListProps {
  room: Conversation;
  name: string;
  canManage: boolean;
  onAction: (action: RoomMenuCommand) => void;
  onNotify: (notify: NotifyLevel) => void;
}

/** The menu itself; Up and Down move between items and wrap. */
export function RoomMenuList({ room, name, canManage, onAction, onNotify }: RoomMenuListProps) {
  const menu = useRef<HTMLDivElement>(null);
  const [armed, setArmed] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const entries = roomMenuEntries(room, canManage, desktop.platform === "macos");
  const notify = room.notify ?? "mentions";

  useEffect(() => {
    menu.current?.querySelector<HTMLElement>(MENU_ITEMS)?.focus();
    return () => {
      if (timer.current) clearTimeout(timer.current);
    };
  }, []);

  const leave = () => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
    if (armed) {
      setArmed(false);
      onAction("leave");
      return;
    }
    setArmed(true);
    timer.current = setTimeout(() => {
      timer.current = null;
      setArmed(false);
    }, CONFIRM_ARM_MS);
  };

  return (
    <div
      ref={menu}
      className="pm-roommenu"
      role="menu"
      aria-label="Room options"
      onKeyDown={menuMove}
    >
      {entries.map((entry) => (
        <button
          key={entry.action}
          type="button"
          role="menuitem"
          className="pm-roommenu__item"
          data-tone={entry.action === "delete" ? "danger" : undefined}
          onClick={() => onAction(entry.action)}
        >
          <span>{entry.label}</span>
          {entry.shortcut && <kbd className="pm-roommenu__key">{entry.shortcut}</kbd>}
        </button>
      ))}
      <div className="pm-roommenu__sep" role="separator" />
      <div role="group" aria-label="Notify me about">
        <div className="pm-roommenu__group">Notify me about</div>
        {NOTIFY_CHOICES.map((choice) => (
          <button
            key={choice.value}
            type="button"
            role="menuitemradio"
            aria-checked={notify === choice.value}
            className="pm-roommenu__item"
            onClick={() => onNotify(choice.value)}
          >
            <span>{notifyLabel(choice.value, room.notifyChosen ?? false)}</span>
            {notify === choice.value && <Icon name="check" size={14} />}
          </button>
        ))}
      </div>
      <div className="pm-roommenu__sep" role="separator" />
      <button
        type="button"
        role="menuitem"
        className="pm-roommenu__item"
        data-tone="danger"
        data-armed={armed || undefined}
        onClick={leave}
      >
        {armed && <Icon name="triangle-alert" size={14} />}
        <span>{armed ? leaveArmedLabel(!!room.private) : `Leave #${name}`}</span>
      </button>
    </div>
  );
}
