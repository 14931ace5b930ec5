// The note under a stand-in's message, with a way to reach the absent person directly.
import { useState } from "react";
import { errorText } from "../../lib/api/errors";
import { firstName, useLiveWorkspace, type Member } from "../../lib/live";
import { sendBus } from "../../shell/bus";
import { useToast } from "../../ui";

/** The viewer's direct message with exactly this person, opened or started. */
function useOpenDirect(personId: string) {
  const live = useLiveWorkspace();
  const toast = useToast();
  const [busy, setBusy] = useState(false);
  const open = async () => {
    const myId = live.viewer.memberId;
    const existing = [...live.store.getState().conversations.values()].find((c) => {
      if (c.kind !== "dm" || c.purpose) return false;
      const ids = c.memberIds ?? [];
      return ids.length === 2 && ids.includes(personId) && ids.includes(myId);
    });
    if (existing) {
      sendBus("pellmora:open-conversation", { id: existing.id });
      return;
    }
    setBusy(true);
    try {
      const created = await live.api.openDm({ memberIds: [personId] });
      live.upsertConversation(created);
      sendBus("pellmora:open-conversation", { id: created.id });
    } catch (error) {
      toast(errorText(error), { tone: "danger" });
    } finally {
      setBusy(false);
    }
  };
  return { open, busy };
}

export function StandInNote({
  person,
  kind,
  mine,
}: {
  person: Member;
  kind: string;
  /** The absent person is the viewer. */
  mine: boolean;
}) {
  const first = firstName(person.displayName);
  const direct = useOpenDirect(person.id);
  return (
    <div className="pm-msg__standin">
      <span>
        {kind === "away_note"
          ? `${first}'s away note, posted by their stand-in.`
          : `${first}'s stand-in replied while they're away.`}
      </span>
      {!mine && (
        <button
          type="button"
          className="pm-msg__link"
          disabled={direct.busy}
          onClick={() => void direct.open()}
        >
          {`Message ${first} directly`}
        </button>
      )}
    </div>
  );
}
