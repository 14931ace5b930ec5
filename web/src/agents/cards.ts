// The agents' cards drawn in message rows and in Activity's list, as one chunk: asked for when a
// row first shows one, or earlier in idle time. `lazy.tsx` holds their places until it arrives.
export { RunCard } from "./runs/RunCard";
export { DoneReceipt } from "./runs/DoneReceipt";
export { PermissionCard } from "./runs/decisions/PermissionCard";
export { RecoveryCard } from "./runs/decisions/RecoveryCard";
export { HeldCard } from "./requests/held/HeldCard";
export { OwnerAskCard } from "./requests/owner/OwnerAskCard";
export { SystemCard } from "./requests/cards";
