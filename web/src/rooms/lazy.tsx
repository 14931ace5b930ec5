// The rooms' and direct messages' dialogs as chunks of their own, fetched when one is first
// opened. Each may be typed into at once, so keys that come before its chunk are kept for it.
import { lazyTyped } from "../app/lazyTyped";

export const CreateRoomDialog = lazyTyped(() =>
  import("./CreateRoomDialog").then((m) => m.CreateRoomDialog),
);
export const BrowseRoomsDialog = lazyTyped(() =>
  import("./BrowseRoomsDialog").then((m) => m.BrowseRoomsDialog),
);
export const RoomDetailsDialog = lazyTyped(() =>
  import("./details/RoomDetailsDialog").then((m) => m.RoomDetailsDialog),
);
export const AddPeopleDialog = lazyTyped(() =>
  import("./AddPeopleDialog").then((m) => m.AddPeopleDialog),
);
export const EditRoomDialog = lazyTyped(() =>
  import("./EditRoomDialog").then((m) => m.EditRoomDialog),
);
export const LifecycleDialog = lazyTyped(() =>
  import("./lifecycle/LifecycleDialog").then((m) => m.LifecycleDialog),
);
export const BringInDialog = lazyTyped(() =>
  import("./bringIn/BringInDialog").then((m) => m.BringInDialog),
);
export const NewMessageDialog = lazyTyped(() =>
  import("./dm/NewMessageDialog").then((m) => m.NewMessageDialog),
);
export const ArchivedConversationsDialog = lazyTyped(() =>
  import("./dm/ArchivedConversationsDialog").then((m) => m.ArchivedConversationsDialog),
);
