// What rooms put into the conversation view: the Pinned and Room options header actions, Room
// details, Add people, Edit room, and the archived bar.
import type { ConversationSlots } from "../conversation/slots";
import { ArchivedBar } from "./ArchivedBar";
import { AddPeopleDialog, EditRoomDialog, RoomDetailsDialog } from "./lazy";
import { PinnedAction } from "./header/PinnedPopover";
import { RoomMenuAction } from "./header/RoomMenu";

export const roomSlots: ConversationSlots = {
  headerActions: {
    pinned: (props) => <PinnedAction {...props} />,
    roomMenu: (props) => <RoomMenuAction {...props} />,
  },
  dialogs: {
    roomDetails: (props) => <RoomDetailsDialog {...props} />,
    addPeople: (props) => <AddPeopleDialog {...props} />,
    editRoom: (props) => <EditRoomDialog {...props} />,
    // A service's "Manage": room details at that service's tab.
    serviceFollow: (props) => <RoomDetailsDialog {...props} tab={props.service} />,
  },
  archivedBar: (conversation, options) => (
    <ArchivedBar conversation={conversation} thread={options?.thread} />
  ),
};
