// What relays add: their page in Settings › Workspace, loaded on first use, and the pop-over
// card opened from a relay's name or face anywhere in the workspace.
import { lazyView } from "../app/lazyView";
import { own, type Area } from "../app/plug";
import { RelayPopoverHost } from "./popover/host";

const RelaysSettingsPage = own(
  lazyView(() => import("./page/RelaysPage").then((m) => m.RelaysPage)),
);

export const relaysArea: Area = {
  name: "relays",
  settingsPages: { "workspace:bots": RelaysSettingsPage },
  hosts: [RelayPopoverHost],
};
