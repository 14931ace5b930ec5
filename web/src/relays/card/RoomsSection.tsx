// The rooms a relay works in: chips to take it out, a menu to add it to another.
import { useWorkspace } from "../../lib/live";
import { IconButton, Select } from "../../ui";
import { CardSection, type CardContext } from "./cardParts";
import { roomsOffered } from "./cardLogic";

export function RoomsSection({ ctx }: { ctx: CardContext }) {
  const ws = useWorkspace();
  const { relay, api, run, busy } = ctx;
  const offered = roomsOffered(relay, ws.rooms, ctx.viewer);
  const setRooms = (roomIds: string[]) =>
    run(() => api.setRooms(relay.id, roomIds), { relay: ctx.fromAnswer });
  const ids = relay.rooms.map((r) => r.id);
  return (
    <CardSection name="rooms" title="Rooms">
      {relay.rooms.length === 0 ? (
        <p className="pm-relay-item__muted">Not in any room yet: it can't do anything.</p>
      ) : (
        <ul className="pm-relay-item__chips">
          {relay.rooms.map((room) => (
            <li key={room.id} className="pm-relay-item__chip">
              #{room.name}
              <IconButton
                icon="x"
                size="sm"
                label={`Remove ${relay.name} from #${room.name}`}
                disabled={busy}
                onClick={() => void setRooms(ids.filter((id) => id !== room.id))}
              />
            </li>
          ))}
        </ul>
      )}
      {offered.length > 0 && (
        <div className="pm-relay-item__add">
          <Select
            aria-label="Add to a room…"
            placeholder="Add to a room…"
            disabled={busy}
            value=""
            options={offered.map((r) => ({ value: r.id, label: `#${r.name}` }))}
            onChange={(e) => void setRooms([...ids, e.target.value])}
          />
        </div>
      )}
    </CardSection>
  );
}
