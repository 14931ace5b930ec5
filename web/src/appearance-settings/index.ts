// The three appearance settings pages, for the settings shell to mount.
import "./look.css";

export { AppearancePage } from "./AppearancePage";
export { MessagesMediaPage } from "./MessagesMediaPage";
export { AccessibilityPage } from "./AccessibilityPage";
export { currentPreset, PRESETS, FONTS, CODE_FONTS } from "./catalogue";
