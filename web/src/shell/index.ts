// The app shell: what other areas may use.
export { WorkspaceRoot, type RenderSettings, type WorkspaceRootProps } from "./WorkspaceRoot";
export {
  APP_BUS_EVENTS,
  openSettings,
  onBus,
  sendBus,
  roomServiceEvent,
  conversationIdOf,
  type AppBusEvent,
  type SettingsTarget,
} from "./bus";
export { shellShortcut, shortcutLabel, type ShellShortcut } from "./shortcuts";
export { WorkspaceTile } from "./WorkspaceTile";
