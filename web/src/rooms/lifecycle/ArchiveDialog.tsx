import { useState } from "react";
import { errorText } from "../../lib/api/errors";
import { useWorkspace, type Conversation } from "../../lib/live";
import { useToast } from "../../ui";
import { useRoomCalls } from "../actions";
import { LifecycleFrame } from "./LifecycleFrame";
import "../manage.css";

export const ARCHIVE_POINTS = [
  "The room becomes read-only. No one can post, reply or react.",
  "Agents and automations stop working in it.",
  "Messages and files stay, and the people in it can still read them.",
  "It moves to Archived in the sidebar. You can restore it any time.",
];

/** "Archive #{room}?": archives, then offers Undo in the toast. */
export function ArchiveDialog({ room, onClose }: { room: Conversation; onClose: () => void }) {
  const ws = useWorkspace();
  const toast = useToast();
  const calls = useRoomCalls();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const name = room.name ?? "";

  const archive = async () => {
    setBusy(true);
    setError(null);
    try {
      calls.keep(await ws.api.archiveRoom(room.id));
    } catch (e) {
      setError(errorText(e));
      setBusy(false);
      return;
    }
    toast(`Archived #${name}`, { action: "Undo", onAction: () => void calls.restore(room) });
    onClose();
  };

  return (
    <LifecycleFrame
      title={`Archive #${name}?`}
      width={460}
      onClose={onClose}
      error={error}
      action={{
        label: "Archive room",
        danger: true,
        disabled: busy,
        onClick: () => void archive(),
      }}
    >
      <ul className="pm-manage__points">
        {ARCHIVE_POINTS.map((p) => (
          <li key={p}>{p}</li>
        ))}
      </ul>
    </LifecycleFrame>
  );
}
