// "Start a huddle": ring chosen people in their direct message, or start (or join) one in a room.
import { useState } from "react";
import { errorText } from "../../lib/api";
import { firstName, useWorkspace, type Conversation } from "../../lib/live";
import { existingDm } from "../../rooms/dm/newMessage";
import { matchesRoom } from "./rooms";
import { Button, Icon, Modal, Tabs, TextInput } from "../../ui";
import { PeoplePicker } from "../meetings/PeoplePicker";
import { canHoldHuddle, useHuddles } from "../provider";
import { peoplePhrase } from "../texts";

type Tab = "people" | "room";

export interface StartDialogProps {
  /** Huddles shared with the viewer, per person, from the loaded history. */
  counts: ReadonlyMap<string, number>;
  onClose(): void;
}

export function StartDialog({ counts, onClose }: StartDialogProps) {
  const ws = useWorkspace();
  const huddles = useHuddles();
  const viewerId = ws.me?.id ?? "";
  const [tab, setTab] = useState<Tab>("people");
  const [chosen, setChosen] = useState<string[]>([]);
  const [roomId, setRoomId] = useState<string | null>(null);
  const [query, setQuery] = useState("");
  const [starting, setStarting] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const rooms = [...ws.state.conversations.values()]
    .filter((c) => c.kind === "room" && canHoldHuddle(c, viewerId))
    .sort((a, b) => (a.name ?? "").localeCompare(b.name ?? ""));
  const shownRooms = rooms.filter((c) => matchesRoom(c, query));
  const room = roomId ? ws.state.conversations.get(roomId) : undefined;
  const ready = tab === "people" ? chosen.length > 0 : !!room;

  const dmWith = async (people: readonly string[]): Promise<Conversation> => {
    const open = [...ws.state.conversations.values()].filter((c) => !c.archivedAt);
    const found = existingDm(open, viewerId, people);
    if (found) return found;
    const made = (await ws.api.openDm({ memberIds: [...people] })) as Conversation;
    ws.upsertConversation(made);
    return made;
  };

  const start = async () => {
    if (!ready || starting) return;
    setStarting(true);
    setError(null);
    try {
      if (tab === "people") {
        await huddles.start((await dmWith(chosen)).id);
      } else if (room) {
        const live = huddles.byRoom(room.id);
        await (live ? huddles.join(live.id) : huddles.start(room.id));
      }
      onClose();
    } catch (e) {
      setError(errorText(e));
      setStarting(false);
    }
  };

  const names = peoplePhrase(chosen.map((id) => firstName(ws.displayName(id))));
  const note =
    tab === "people"
      ? chosen.length > 0 && `Rings ${names} now.`
      : room && `Everyone in #${room.name ?? ""} can join.`;

  return (
    <Modal
      width={520}
      header="Start a huddle"
      onClose={onClose}
      footer={
        <div className="hd-start__foot">
          <span className="hd-start__note">{note}</span>
          {error && (
            <span className="hd-start__error" role="alert">
              {error}
            </span>
          )}
          <Button variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button icon="headphones" disabled={!ready || starting} onClick={() => void start()}>
            Start now
          </Button>
        </div>
      }
    >
      <Tabs
        tabs={[
          { id: "people", label: "With people" },
          { id: "room", label: "In a room" },
        ]}
        value={tab}
        onChange={(id) => setTab(id as Tab)}
        aria-label="Where"
      />
      {tab === "people" ? (
        <PeoplePicker chosen={chosen} onChange={setChosen} counts={counts} />
      ) : (
        <div className="hd-start__rooms">
          {rooms.length > 0 && (
            <TextInput
              type="search"
              value={query}
              placeholder="Search your rooms"
              aria-label="Search your rooms"
              onChange={(e) => setQuery(e.target.value)}
            />
          )}
          {shownRooms.length === 0 ? (
            <p className="hd-start__empty">
              {rooms.length ? "No room matches." : "You're not in any rooms yet."}
            </p>
          ) : (
            <ul className="hd-start__list" aria-label="Rooms">
              {shownRooms.map((c) => {
                const count = c.memberIds?.length ?? 0;
                return (
                  <li key={c.id}>
                    <button
                      type="button"
                      className="hd-picker__row hd-start__room"
                      aria-pressed={c.id === roomId}
                      onClick={() => setRoomId(c.id)}
                    >
                      <Icon name={c.private ? "lock" : "hash"} size={16} />
                      <span className="hd-start__name">{c.name}</span>
                      <span className="hd-start__detail">
                        {huddles.byRoom(c.id)
                          ? "Huddle live now: you'll join it"
                          : `${count} ${count === 1 ? "member" : "members"}`}
                      </span>
                    </button>
                  </li>
                );
              })}
            </ul>
          )}
        </div>
      )}
    </Modal>
  );
}
