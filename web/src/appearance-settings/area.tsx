// Appearance, Messages & media and Accessibility in Settings, as chunks of their own.
import { own, type Area } from "../app/plug";
import { lazyView } from "../app/lazyView";

const AppearancePage = lazyView(() => import("./AppearancePage").then((m) => m.AppearancePage));
const MessagesMediaPage = lazyView(() =>
  import("./MessagesMediaPage").then((m) => m.MessagesMediaPage),
);
const AccessibilityPage = lazyView(() =>
  import("./AccessibilityPage").then((m) => m.AccessibilityPage),
);

export const appearanceArea: Area = {
  name: "appearance",
  settingsPages: {
    "account:appearance": own(AppearancePage),
    "account:messages": own(MessagesMediaPage),
    "account:accessibility": own(AccessibilityPage),
  },
};
