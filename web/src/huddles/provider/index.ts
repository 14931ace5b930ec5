export {
  HuddleProvider,
  useHuddles,
  useHuddlesMaybe,
  type HuddlesValue,
  type HuddleProviderProps,
  type OwnWindow,
} from "./HuddleProvider";
export { canHoldHuddle, huddleKeyOf, shortcutLabels } from "./keys";
export { NO_WEBRTC, type RingEntry } from "./engine";
export { useGuestTools, guestNameOf, type GuestTools, type GuestMeeting } from "./guests";
