// Owner asks: a teammate asks an agent's owner for access, or an agent asks a teammate.
export type { OwnerAccess, OwnerAsk, OwnerAskStatus } from "./types";
export { OwnerAsksProvider, useOwnerAsks, useOwnerAskStore } from "./OwnerAsksProvider";
export { OwnerAskCard, type OwnerAskCardProps } from "./OwnerAskCard";
export { OwnerAskLine } from "./OwnerAskLine";
export { registerOwnerAskRows } from "./rows";
export { accessSummary, commandLabel } from "./phrases";
export { OwnerAskStore, ownerAskStore, type OwnerAskStoreDeps } from "./store";
export { useNameOf } from "./names";
