export { RelayNotes, RelayFormHost } from "./RelayNotes";
export { runRelayAction } from "./actions";
