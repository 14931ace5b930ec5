// "Browse rooms": the workspace's public rooms, filtered by name and topic, to join or open.
import { useEffect, useState } from "react";
import { Button, Icon, Modal, Spinner, TextInput, useToast } from "../ui";
import { errorText } from "../lib/api/errors";
import { useWorkspace, type Conversation } from "../lib/live";
import { sendBus } from "../shell/bus";
import { RoomTile } from "./tile";
import { browseSubtitle, filterRooms, listedRooms, type ListedRoom } from "./browse";

export interface BrowseRoomsDialogProps {
  /** What the filter starts with. */
  query?: string;
  onClose: () => void;
  onCreate: () => void;
}

type Listing = { rooms: ListedRoom[] } | { error: string } | null;

export function BrowseRoomsDialog({
  query: initial = "",
  onClose,
  onCreate,
}: BrowseRoomsDialogProps) {
  const ws = useWorkspace();
  const toast = useToast();
  const workspaceName = ws.state.workspace?.name ?? "this workspace";
  const [query, setQuery] = useState(initial);
  const [listing, setListing] = useState<Listing>(null);
  const [joining, setJoining] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    ws.api.browseRooms<unknown>().then(
      (answer) => live && setListing({ rooms: listedRooms(answer) }),
      (error) => live && setListing({ error: errorText(error) }),
    );
    return () => {
      live = false;
    };
  }, [ws.api]);

  const open = (id: string) => {
    onClose();
    sendBus("pellmora:open-conversation", { id });
  };

  const join = async (room: ListedRoom) => {
    setJoining(room.id);
    try {
      const joined = await ws.api.joinRoom<Conversation | null>(room.id);
      if (joined?.id) ws.upsertConversation(joined);
      toast(`You joined #${room.name}`);
      open(room.id);
    } catch (error) {
      toast(errorText(error), { tone: "danger" });
      setJoining(null);
    }
  };

  const rooms = listing && "rooms" in listing ? listing.rooms : [];
  const shown = filterRooms(rooms, query);
  return (
    <Modal
      onClose={onClose}
      width={560}
      className="pm-browse-rooms"
      label="Browse rooms"
      header={
        <div className="pm-room-dialog__head">
          <span>Browse rooms</span>
          {listing && "rooms" in listing && (
            <span className="pm-room-dialog__sub">
              {browseSubtitle(rooms.length, workspaceName)}
            </span>
          )}
        </div>
      }
      footer={
        <>
          <span className="pm-browse-rooms__foot">
            Private rooms aren&apos;t listed: someone in one adds you.
          </span>
          <Button variant="secondary" icon="plus" onClick={onCreate}>
            Create a room
          </Button>
        </>
      }
    >
      <TextInput
        type="search"
        value={query}
        autoFocus
        placeholder="Find a room by name or topic"
        aria-label="Find a room by name or topic"
        onChange={(e) => setQuery(e.target.value)}
      />
      {listing === null ? (
        <div className="pm-browse-rooms__wait">
          <Spinner />
        </div>
      ) : "error" in listing ? (
        <p className="pm-room-form__error" role="alert">
          {listing.error}
        </p>
      ) : !shown.length ? (
        <p className="pm-room-picker__empty">
          {query.trim() ? `No public room matches “${query.trim()}”.` : "No public rooms yet."}
        </p>
      ) : (
        <ul className="pm-browse-rooms__list" aria-label="Public rooms">
          {shown.map((r) => {
            const joined = r.joined || ws.state.conversations.has(r.id);
            return (
              <li key={r.id} className="pm-browse-rooms__row">
                <RoomTile room={r} size={28} />
                <span className="pm-browse-rooms__text">
                  <span className="pm-browse-rooms__name">#{r.name}</span>
                  {r.topic && <span className="pm-browse-rooms__topic">{r.topic}</span>}
                </span>
                <span className="pm-browse-rooms__count" title="People in it">
                  <Icon name="users" size={12} />
                  {r.memberCount}
                </span>
                {joined ? (
                  <>
                    <span className="pm-browse-rooms__joined">Joined</span>
                    <Button size="sm" variant="secondary" onClick={() => open(r.id)}>
                      Open
                    </Button>
                  </>
                ) : (
                  <Button
                    size="sm"
                    disabled={joining !== null}
                    aria-label={`Join #${r.name}`}
                    onClick={() => void join(r)}
                  >
                    Join
                  </Button>
                )}
              </li>
            );
          })}
        </ul>
      )}
    </Modal>
  );
}
