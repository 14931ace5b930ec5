// What the rest of the client uses of Automations.
export * from "./types";
export * from "./client";
export * from "./schedule";
export * from "./editor";
export * from "./status";
export * from "./list";
export * from "./detail";
export { payloadText, heldPreview } from "./payload";
export {
  AutomationsList,
  AutomationLists,
  POLL_MS,
  EVENT_RELOAD_MS,
  type ListDeps,
  type ListSnapshot,
} from "./store";
export {
  automationListsFor,
  useAutomationsClient,
  useAutomationsList,
  type AutomationsListValue,
} from "./useAutomations";
