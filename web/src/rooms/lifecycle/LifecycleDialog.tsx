import type { Conversation } from "../../lib/live";
import { ArchiveDialog } from "./ArchiveDialog";
import { DeleteDialog } from "./DeleteDialog";
import { MoveDialog } from "./MoveDialog";

export type LifecycleKind = "archive" | "move" | "delete";

/** One of the room's lifecycle dialogs, as the room menu and the archived bar open them. */
export function LifecycleDialog({
  kind,
  room,
  onClose,
}: {
  kind: LifecycleKind;
  room: Conversation;
  onClose: () => void;
}) {
  if (kind === "archive") return <ArchiveDialog room={room} onClose={onClose} />;
  if (kind === "move") return <MoveDialog room={room} onClose={onClose} />;
  return <DeleteDialog room={room} onClose={onClose} />;
}
