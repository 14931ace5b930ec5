// What relays add: their page in Settings › Workspace, loaded on first use.
import { lazyView } from "../app/lazyView";
import { own, type Area } from "../app/plug";

const RelaysSettingsPage = own(
  lazyView(() => import("./page/RelaysPage").then((m) => m.RelaysPage)),
);

export const relaysArea: Area = {
  name: "relays",
  settingsPages: { "workspace:bots": RelaysSettingsPage },
};
