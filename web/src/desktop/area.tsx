// The desktop's parts of Settings (notifications, the device, updates), as chunks of their own.
import { own, type Area } from "../app/plug";
import { lazyView } from "../app/lazyView";

const NotificationsPart = lazyView(() =>
  import("./settings/NotificationsPart").then((m) => m.NotificationsPart),
);
const CloseToTrayRow = lazyView(() =>
  import("./settings/DeviceRows").then((m) => m.CloseToTrayRow),
);
const AppIconRow = lazyView(() => import("./settings/DeviceRows").then((m) => m.AppIconRow));
const KeepAwakePart = lazyView(() =>
  import("./settings/KeepAwakePart").then((m) => m.KeepAwakePart),
);
const AboutThisApp = lazyView(() => import("./settings/UpdateViews").then((m) => m.AboutThisApp));

export const desktopArea: Area = {
  name: "desktop",
  settingsPages: {
    "account:notifications": own(NotificationsPart),
    "account:device/settings": own(CloseToTrayRow),
    "account:device/app-icon": own(AppIconRow),
    "account:device/keep-awake": own(KeepAwakePart),
    "account:you/updates": own(AboutThisApp),
  },
};
