// Event cards: relay cards read as events, compact and classic cards, and the selected card.
export { EventCard, EventBlockView, useEventSelection, type EventCardProps } from "./EventCard";
export { RelayEventCard } from "./RelayEventCard";
export { CompactCard } from "./CompactCard";
export { ClassicCard } from "./ClassicCard";
export { CardBlock, CardBlockView } from "./CardBlockView";
export * from "./selection";
export {
  branchPair,
  cardShows,
  cardTone,
  eventBlockOf,
  eventFromBlock,
  eventFromCard,
  eventIcon,
  messageEvent,
  plainTitle,
  showsCardAsEvent,
  titleParts,
  toneStyle,
  webUrl,
  type CardStyle,
  type EventInfo,
  type EventItem,
  type EventMeta,
  type EventStatus,
  type TitlePart,
} from "./logic";
