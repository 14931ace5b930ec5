import { useState } from "react";
import { errorText } from "../../lib/api/errors";
import { useWorkspace, type Conversation } from "../../lib/live";
import { Field, TextInput, useToast } from "../../ui";
import { LifecycleFrame } from "./LifecycleFrame";
import { deleteNameMatches } from "./logic";
import "../manage.css";
import { isolated } from "../../lib/bidi";

/** "Delete #{room}?": the room's name must be typed; the text typed goes to the server. */
export function DeleteDialog({ room, onClose }: { room: Conversation; onClose: () => void }) {
  const ws = useWorkspace();
  const toast = useToast();
  const [typed, setTyped] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const name = room.name ?? "";
  const ready = deleteNameMatches(typed, name);

  const remove = async () => {
    if (!ready || busy) return;
    setBusy(true);
    setError(null);
    try {
      // The store hears "conversation.removed" from the server.
      await ws.api.deleteRoom(room.id, typed);
    } catch (e) {
      setError(errorText(e));
      setBusy(false);
      return;
    }
    toast(`Deleted #${name}`);
    onClose();
  };

  return (
    <LifecycleFrame
      title={`Delete #${name}?`}
      width={460}
      onClose={onClose}
      error={error}
      action={{
        label: "Delete room",
        danger: true,
        disabled: !ready || busy,
        onClick: () => void remove(),
      }}
    >
      <form
        className="pm-manage__form"
        onSubmit={(e) => {
          e.preventDefault();
          void remove();
        }}
      >
        <p>{isolated`This removes every message and file in #${name} for good. It can't be undone.`}</p>
        <Field label={`Type ${name} to confirm`}>
          <TextInput
            mono
            value={typed}
            placeholder={name}
            autoComplete="off"
            spellCheck={false}
            onChange={(e) => setTyped(e.target.value)}
          />
        </Field>
      </form>
    </LifecycleFrame>
  );
}
