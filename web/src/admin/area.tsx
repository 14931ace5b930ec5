// What workspace administration adds: the Overview and Members pages of Settings › Workspace,
// each loaded on first use.
import { lazyView } from "../app/lazyView";
import type { Area } from "../app/plug";

const OverviewPage = lazyView(() => import("./overview/OverviewPage").then((m) => m.OverviewPage));
const MembersPage = lazyView(() => import("./members/MembersPage").then((m) => m.MembersPage));

export const adminArea: Area = {
  name: "admin",
  settingsPages: {
    "workspace:overview": OverviewPage,
    "workspace:members": MembersPage,
  },
};
