// What search adds: the header's search button and the share-a-thread dialog; the dialog is
// opened by the layout.
import type { Area } from "../app/plug";
import { searchSlots } from "./slots";

export const searchArea: Area = {
  name: "search",
  conversationSlots: searchSlots,
};
