// The pages and parts other areas put into the app's Settings, registered once at load.
import { createElement, type ComponentType } from "react";
import { AccessibilityPage, AppearancePage, MessagesMediaPage } from "../appearance-settings";
import { ComputersSettingsPage } from "../computers";
import {
  AboutThisApp,
  AppIconRow,
  CloseToTrayRow,
  KeepAwakePart,
  NotificationsPart,
} from "../desktop/settings";
import { ProfilePage } from "../people";
import { PublicLinksSettings } from "../files/detail";
import { TranscriptionPart } from "../clips";
import { registerSettingsPage, type SettingsPage } from "../settings";

// These views take their own optional props (hosts, wrappers for tests), not a page's, so
// each is drawn with its defaults.
const own =
  (View: ComponentType): SettingsPage =>
  () =>
    createElement(View);

const PAGES: [string, ComponentType][] = [
  ["account:appearance", AppearancePage],
  ["account:messages", MessagesMediaPage],
  ["account:accessibility", AccessibilityPage],
  ["account:notifications", NotificationsPart],
  ["account:device/settings", CloseToTrayRow],
  ["account:device/app-icon", AppIconRow],
  ["account:device/keep-awake", KeepAwakePart],
  ["account:device/transcription", TranscriptionPart],
  ["account:you/updates", AboutThisApp],
  ["workspace:links", PublicLinksSettings],
];

for (const [key, View] of PAGES) registerSettingsPage(key, own(View));
// Computers reads the target (opening its add flow) and the layout hint.
registerSettingsPage("computers", ComputersSettingsPage);
// "Your profile" reads the layout hint for its preview column.
registerSettingsPage("profile", ProfilePage);
