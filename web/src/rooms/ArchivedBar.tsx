import { useState } from "react";
import { isDeletedRelay } from "../conversation";
import { useWorkspace, type Conversation } from "../lib/live";
import { Button } from "../ui";
import { useRoomCalls } from "./actions";
import { LifecycleDialog } from "./lazy";
import type { LifecycleKind } from "./lifecycle/LifecycleDialog";
import { canManageRoom } from "./roles";
import "./manage.css";

export const ARCHIVED_ROOM = "This room is archived. Restore it to post.";
export const DELETED_RELAY =
  "This relay was deleted. Your conversation with it is kept, read-only.";

/** A relay conversation whose relay is gone. */

/**
 * What an archived room shows instead of the composer: Restore, Move and Delete for those
 * allowed. The thread form is the sentence alone; a deleted relay's conversation has no actions.
 */
export function ArchivedBar({
  conversation: c,
  thread,
}: {
  conversation: Conversation;
  thread?: boolean;
}) {
  const ws = useWorkspace();
  const calls = useRoomCalls();
  const [dialog, setDialog] = useState<LifecycleKind | null>(null);
  const [busy, setBusy] = useState(false);

  if (isDeletedRelay(c)) {
    return (
      <div className="pm-archived" data-form={thread ? "thread" : undefined}>
        <p className="pm-archived__text">{DELETED_RELAY}</p>
      </div>
    );
  }
  const allowed = !thread && canManageRoom(c, ws.me, ws.state.workspace);
  return (
    <div className="pm-archived" data-form={thread ? "thread" : undefined}>
      <p className="pm-archived__text">{ARCHIVED_ROOM}</p>
      {allowed && (
        <div className="pm-archived__actions">
          <Button
            size="sm"
            disabled={busy}
            onClick={async () => {
              setBusy(true);
              await calls.restore(c);
              setBusy(false);
            }}
          >
            Restore
          </Button>
          <Button size="sm" variant="secondary" onClick={() => setDialog("move")}>
            Move
          </Button>
          <Button size="sm" variant="danger" onClick={() => setDialog("delete")}>
            Delete
          </Button>
        </div>
      )}
      {dialog && <LifecycleDialog kind={dialog} room={c} onClose={() => setDialog(null)} />}
    </div>
  );
}
