// The room options menu: which items show, in order, and how the keys move between them.
import type { Conversation, NotifyLevel } from "../../lib/live";

export type RoomMenuCommand =
  "details" | "edit" | "search" | "copyLink" | "archive" | "restore" | "move" | "delete" | "leave";

export interface RoomMenuEntry {
  action: RoomMenuCommand;
  label: string;
  shortcut?: string;
}

/** The items above the notify group, in the order the menu shows them. */
export function roomMenuEntries(
  room: Pick<Conversation, "archivedAt">,
  canManage: boolean,
  mac = false,
): RoomMenuEntry[] {
  const archived = !!room.archivedAt;
  const items: RoomMenuEntry[] = [{ action: "details", label: "Room details…" }];
  if (!archived) items.push({ action: "edit", label: "Edit name, topic & appearance…" });
  items.push({ action: "search", label: "Search in this room", shortcut: mac ? "⌘F" : "Ctrl+F" });
  items.push({ action: "copyLink", label: "Copy link to room" });
  if (canManage && !archived) {
    items.push({ action: "archive", label: "Archive room…" });
    items.push({ action: "move", label: "Move to another workspace…" });
  } else if (canManage) {
    items.push({ action: "restore", label: "Restore room" });
    items.push({ action: "move", label: "Move to another workspace…" });
    items.push({ action: "delete", label: "Delete room…" });
  }
  return items;
}

export const NOTIFY_CHOICES: readonly { value: NotifyLevel; label: string }[] = [
  { value: "all", label: "Every message" },
  { value: "mentions", label: "Only @mentions and agent replies" },
  { value: "off", label: "Nothing" },
];

/** The label of a choice; "mentions" reads wider while the user never chose. */
export function notifyLabel(value: NotifyLevel, chosen: boolean): string {
  if (value === "mentions" && !chosen) return "@mentions, agent replies and service updates";
  return NOTIFY_CHOICES.find((c) => c.value === value)!.label;
}

export function notifyToast(value: NotifyLevel, roomName: string): string {
  if (value === "off") return `Muted #${roomName}`;
  if (value === "all") return "You'll be notified about every message";
  return "Only @mentions and agent replies";
}

export function leaveArmedLabel(isPrivate: boolean): string {
  return isPrivate ? "Leave; someone has to add you back" : "Leave; rejoin from Browse rooms";
}

/** The link "Copy link to room" writes. */
export function roomLink(server: string, roomId: string): string {
  return `pellmora://open?server=${encodeURIComponent(server)}&room=${encodeURIComponent(roomId)}`;
}
