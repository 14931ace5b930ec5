// Rooms and direct messages: creating, shaping and ending conversations.
export { RoomTile, roomColor, automaticColor, ROOM_PALETTE, type RoomLike } from "./tile";
export { EditRoomDialog } from "./EditRoomDialog";
export { RoomsHost } from "./RoomsHost";
export { roomSlots } from "./slots";
export { dmSlots, DmsHost } from "./dm/slots";
