export * from "./stages";
export * from "./needs";
export * from "./dates";
export * from "./order";
export * from "./sections";
export * from "./state";
export { WorkItemsRoutine, isNewerCopy, SEARCH_WAIT_MS, SOFT_RELOAD_MS } from "./routine";
export type { WorkItemsInput, WorkItemsSnapshot, WorkEvent } from "./routine";
export { useWorkItems, type WorkItemsValue } from "./useWorkItems";
