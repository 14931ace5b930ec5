import { useState } from "react";
import type { ConversationDialogProps } from "../../conversation/slots";
import { useWorkspace } from "../../lib/live";
import { Modal, Tabs } from "../../ui";
import { RoomTile } from "../tile";
import { About } from "./About";
import {
  availableTabs,
  roomDetailTabs,
  startingTab,
  type RoomDetailTabId,
  type RoomDetailTabRender,
} from "./tabs";
import "../manage.css";

export interface RoomDetailsDialogProps extends ConversationDialogProps {
  /** The filled tabs; the shared registry when absent. */
  tabs?: Partial<Record<string, RoomDetailTabRender>>;
}

/** Room details: About, and the tabs other areas fill while their features are on. */
export function RoomDetailsDialog({
  conversation,
  tab,
  onClose,
  tabs = roomDetailTabs,
}: RoomDetailsDialogProps) {
  const ws = useWorkspace();
  // The store's copy, so removals and edits show while the dialog is open.
  const room =
    ws.state.conversations.get(conversation.id) ??
    ws.state.archived.get(conversation.id) ??
    conversation;
  const offered = availableTabs(ws.state.workspace, tabs);
  const [start] = useState(() => startingTab(tab, offered));
  const [current, setCurrent] = useState<RoomDetailTabId>(start.tab);
  const shown = offered.some((t) => t.id === current) ? current : "about";
  const render = shown === "about" ? null : tabs[shown];

  return (
    <Modal
      width={560}
      onClose={onClose}
      className="pm-details"
      label={`#${room.name ?? ""} details`}
      header={
        <span className="pm-details__title">
          <RoomTile room={room} size={20} />
          <span className="pm-details__name">#{room.name}</span>
          <span className="pm-details__kind">{room.private ? "Private room" : "Public room"}</span>
        </span>
      }
    >
      {offered.length > 1 && (
        <Tabs
          tabs={offered}
          value={shown}
          onChange={(id) => setCurrent(id as RoomDetailTabId)}
          aria-label="Room details"
        />
      )}
      <div className="pm-details__body">
        {render ? (
          render({ room, service: shown === start.tab ? start.service : undefined, onClose })
        ) : (
          <About room={room} onClose={onClose} />
        )}
      </div>
    </Modal>
  );
}
