// Stand-in until the room tile lands.
import { Icon } from "../ui";

export interface RoomLike {
  id: string;
  name?: string;
  private?: boolean;
  icon?: unknown;
  color?: unknown;
}

export const ROOM_PALETTE: readonly { name: string; color: string }[] = [];

export function automaticColor(_roomId: string): string {
  return "#5FB3A9";
}

export function roomColor(_room: RoomLike): string {
  return "#5FB3A9";
}

export function RoomTile({ room, size = 16 }: { room: RoomLike; size?: number }) {
  return <Icon name={room.private ? "lock" : "hash"} size={size} />;
}
