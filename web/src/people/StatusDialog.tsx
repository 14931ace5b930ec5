/** The "Set a status" dialog, opened through the bus. */
export function StatusDialogHost() {
  return null;
}
