// Settings: the screen the app shell mounts, the registry other areas fill with their pages,
// and the building blocks those pages use.
export { SettingsView } from "./SettingsView";
export type { SettingsViewProps } from "./SettingsView";
export type { SettingsTarget, SettingsTab } from "./nav";
export {
  registerSettingsPage,
  createSettingsPages,
  settingsPages,
  type SettingsPage,
  type SettingsPageProps,
  type SettingsPages,
} from "./registry";
export type { LayoutHint } from "./layout";
export { SectionHead, SettingsGroup, SettingsRow, SignOutNoteRow, SettingsPart } from "./blocks";
export { SectionNav, type SectionNavItem, type SectionNavProps } from "./SectionNav";
export { FlowFigure, ExampleFigure, ExampleRow } from "./previews";
export type { FlowNode } from "./previews";
