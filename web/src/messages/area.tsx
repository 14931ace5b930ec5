// What messages add beside the rows: the host of relays' forms.
import type { Area } from "../app/plug";
import { RelayFormHost } from "./relay/RelayNotes";

export const messagesArea: Area = {
  name: "messages",
  hosts: [RelayFormHost],
};
