// What rooms and direct messages add: their header actions, dialogs and archived bar in the
// conversation view, and their dialog hosts.
import type { Area } from "../app/plug";
import { RoomsHost } from "./RoomsHost";
import { roomSlots } from "./slots";
import { DmsHost, dmSlots } from "./dm/slots";

export const roomsArea: Area = {
  name: "rooms",
  conversationSlots: roomSlots,
  hosts: [RoomsHost],
};

export const directMessagesArea: Area = {
  name: "direct messages",
  conversationSlots: dmSlots,
  hosts: [DmsHost],
};
