// The cards' chunk: fetched when a message first draws a card.
export { EventBlockView } from "./EventCard";
export { RelayEventCard } from "./RelayEventCard";
export { CardBlock, CardBlockView } from "./CardBlockView";
