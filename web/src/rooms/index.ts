// Rooms and direct messages: creating, shaping and ending conversations.
export {
  RoomTile,
  roomColor,
  automaticColor,
  paletteName,
  ROOM_PALETTE,
  type RoomLike,
  type RoomTileProps,
} from "./tile";
export { roomSlug, slugProblem, renameProblem } from "./names";
export { EditRoomDialog } from "./EditRoomDialog";
export { RoomsHost } from "./RoomsHost";
export { roomSlots } from "./slots";
export { dmSlots, DmsHost } from "./dm/slots";
export { ArchivedBar } from "./ArchivedBar";
export { isDeletedRelay } from "../conversation";
export {
  roomDetailTabs,
  roomDetailSlots,
  ROOM_DETAIL_TABS,
  type RoomDetailTabId,
  type RoomDetailTabProps,
  type RoomDetailTabRender,
} from "./details/tabs";
