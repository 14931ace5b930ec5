// Check boxes for the rooms a grant is limited to.
import type { ConnectionRoom } from "../types";

export interface RoomChecksProps {
  legend: string;
  rooms: readonly ConnectionRoom[];
  chosen: readonly string[];
  onChange(chosen: string[]): void;
}

export function RoomChecks({ legend, rooms, chosen, onChange }: RoomChecksProps) {
  return (
    <fieldset className="pm-conn-rooms">
      <legend className="pm-field__label">{legend}</legend>
      {rooms.map((room) => (
        <label key={room.id} className="pm-conn-rooms__room">
          <input
            type="checkbox"
            checked={chosen.includes(room.id)}
            onChange={(e) =>
              onChange(
                e.target.checked ? [...chosen, room.id] : chosen.filter((id) => id !== room.id),
              )
            }
          />
          <span>{room.label || room.name}</span>
        </label>
      ))}
    </fieldset>
  );
}
