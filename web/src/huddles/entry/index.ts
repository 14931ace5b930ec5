// The ways into a huddle from outside it.
export {
  HuddleHeaderButton,
  ScheduleHuddleButton,
  HuddleSchedulingProvider,
  useScheduling,
  SCHEDULING_MISSING,
  type HuddleScheduling,
} from "./HeaderButtons";
export { RoomHuddleMarker, InHuddleBadge, useHuddlesEntry, type HuddlesEntry } from "./Sidebar";
export { RingCards } from "./RingCards";
export { HuddleCard, HuddleCardView, cardHuddle } from "./HuddleCard";
