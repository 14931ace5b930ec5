// People: presence, statuses, local time, the profile card and the profile page.
export {
  ProfileCardLayer,
  PresenceProvider,
  StatusBadge,
  useProfileCards,
  type ProfileCards,
  type ProfileCardLayerProps,
} from "./layer";
export { useHandleStatus } from "./statusMap";
export { usePresenceOf, useOnlineCount, type Presence } from "./presence";
export {
  activeStatus,
  untilPhrase,
  clearAfterTime,
  STATUS_PRESETS,
  CLEAR_AFTER,
  type ClearAfter,
} from "./status";
export { StatusDialog } from "./StatusDialog";
export { StatusDialogHost } from "./StatusDialogHost";
export { StatusRow } from "./StatusRow";
export { ProfilePage, ConnectedAccountsSlot } from "./ProfilePage";
export { ProfileCard, type ProfileCardProps } from "./card/ProfileCard";
export { BioSourceProvider, type BioSource, type MemberBio } from "./card/bio";
