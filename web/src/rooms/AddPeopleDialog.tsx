import { useState } from "react";
import type { ConversationDialogProps } from "../conversation/slots";
import { errorText } from "../lib/api/errors";
import { useWorkspace } from "../lib/live";
import { Avatar, Button, Modal, personAvatar, useToast } from "../ui";
import { useRoomCalls } from "./actions";
import "./manage.css";

/** "Add people to #{room}": everyone in the workspace who isn't in the room yet. */
export function AddPeopleDialog({ conversation: room, onClose }: ConversationDialogProps) {
  const ws = useWorkspace();
  const toast = useToast();
  const calls = useRoomCalls();
  const [chosen, setChosen] = useState<ReadonlySet<string>>(new Set());
  const [busy, setBusy] = useState(false);
  const inRoom = new Set(room.memberIds ?? []);
  const candidates = ws.people.filter((p) => !inRoom.has(p.id) && !p.hidden);

  const toggle = (id: string) => {
    const next = new Set(chosen);
    if (!next.delete(id)) next.add(id);
    setChosen(next);
  };
  const add = async () => {
    const memberIds = candidates.filter((p) => chosen.has(p.id)).map((p) => p.id);
    if (!memberIds.length) return;
    setBusy(true);
    try {
      calls.keep(await ws.api.addRoomMembers(room.id, { memberIds }));
    } catch (error) {
      toast(errorText(error), { tone: "danger" });
      setBusy(false);
      return;
    }
    toast(memberIds.length === 1 ? "Added 1 person" : `Added ${memberIds.length} people`);
    onClose();
  };

  return (
    <Modal
      header={`Add people to #${room.name ?? ""}`}
      width={420}
      onClose={onClose}
      className="pm-addpeople"
      footer={
        <>
          <Button variant="secondary" onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={busy || chosen.size === 0} onClick={() => void add()}>
            Add to room
          </Button>
        </>
      }
    >
      {candidates.length === 0 ? (
        <p className="pm-details__muted">{`Everyone in ${ws.state.workspace?.name ?? "the workspace"} is already here.`}</p>
      ) : (
        <ul className="pm-addpeople__list">
          {candidates.map((p) => (
            <li key={p.id}>
              <label className="pm-addpeople__row">
                <input type="checkbox" checked={chosen.has(p.id)} onChange={() => toggle(p.id)} />
                <Avatar {...personAvatar(p)} size={24} />
                <span className="pm-details__who">
                  <span className="pm-details__person">{p.displayName}</span>
                  <span className="pm-details__muted">@{p.handle ?? ""}</span>
                </span>
              </label>
            </li>
          ))}
        </ul>
      )}
      <p className="pm-addpeople__note">
        {room.private
          ? "This room is private: the people you add can read everything said in it. Add agents from Room details."
          : "Agents don't need adding: anyone who can use an agent can mention it in any public room they're in."}
      </p>
    </Modal>
  );
}
