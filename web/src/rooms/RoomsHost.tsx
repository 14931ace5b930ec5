/** The create-room and browse-rooms dialogs, opened through the bus. */
export function RoomsHost() {
  return null;
}
