// People: presence, statuses, local time, the profile card and the profile page.
export { ProfileCardLayer, PresenceProvider, StatusBadge } from "./layer";
export { usePresenceOf, useOnlineCount, type Presence } from "./presence";
export {
  activeStatus,
  untilPhrase,
  clearAfterTime,
  STATUS_PRESETS,
  CLEAR_AFTER,
  type ClearAfter,
} from "./status";
export { StatusDialogHost } from "./StatusDialog";
export { timeLine, zoneLabel, zoneList, localZone, type ZoneEntry } from "./time";
