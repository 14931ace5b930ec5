// The room tile: a room's glyph on its colour, everywhere a room shows.
import { Icon, RoomGlyph } from "../ui";
import "./rooms.css";

export interface RoomLike {
  id: string;
  name?: string;
  private?: boolean;
  icon?: unknown;
  color?: unknown;
}

export const ROOM_PALETTE: readonly { name: string; color: string }[] = [
  { name: "sage", color: "#5FB3A9" },
  { name: "periwinkle", color: "#8C9BFF" },
  { name: "lilac", color: "#C49BEF" },
  { name: "pink", color: "#F08AA0" },
  { name: "amber", color: "#E2B05B" },
  { name: "sky", color: "#6FB4E3" },
  { name: "leaf", color: "#8FBF6A" },
  { name: "coral", color: "#E8916A" },
  { name: "green", color: "#5BBF85" },
  { name: "blue", color: "#5B9CF0" },
  { name: "indigo", color: "#7F86F0" },
  { name: "violet", color: "#A887EC" },
  { name: "rose", color: "#EE7F9C" },
  { name: "red", color: "#EB7466" },
  { name: "orange", color: "#EE9F5E" },
  { name: "gold", color: "#D9B84F" },
  { name: "olive", color: "#A9B85E" },
  { name: "slate", color: "#94A3B8" },
];

/** Only the first colours are picked automatically. */
const AUTOMATIC_COUNT = 8;

const COLOUR_OF = new Map(ROOM_PALETTE.map((p) => [p.name, p.color]));

/** The palette name behind a stored colour; anything not in the palette means automatic. */
export function paletteName(color: unknown): string | null {
  return typeof color === "string" && COLOUR_OF.has(color) ? color : null;
}

/** The same colour for a room on every device: a 32-bit hash of its id over the first colours. */
export function automaticColor(roomId: string): string {
  let h = 0;
  for (let i = 0; i < roomId.length; i += 1) h = (Math.imul(h, 31) + roomId.charCodeAt(i)) | 0;
  return ROOM_PALETTE[Math.abs(h) % AUTOMATIC_COUNT]!.color;
}

export function roomColor(room: RoomLike): string {
  const name = paletteName(room.color);
  return name ? COLOUR_OF.get(name)! : automaticColor(room.id);
}

export interface RoomTileProps {
  room: RoomLike;
  /** The tile's side in pixels. */
  size?: number;
  title?: string;
  className?: string;
}

/** The room's glyph ("hash" when unknown) on its colour; a private room carries a small lock. */
export function RoomTile({ room, size = 16, title, className }: RoomTileProps) {
  const icon = typeof room.icon === "string" ? room.icon : null;
  return (
    <span
      className={`pm-room-tile${className ? ` ${className}` : ""}`}
      data-private={room.private ? "1" : undefined}
      style={{ width: size, height: size, background: roomColor(room) }}
      {...(title ? { role: "img", "aria-label": title, title } : { "aria-hidden": true })}
    >
      <RoomGlyph icon={icon} size={Math.round(size * 0.72)} />
      {room.private && size >= 16 && (
        <span className="pm-room-tile__lock">
          <Icon name="lock" size={Math.max(8, Math.round(size * 0.45))} />
        </span>
      )}
    </span>
  );
}
