// What Activity adds: the inbox around the workspace, the window badge, and its page (a chunk
// of its own).
import type { Area } from "../app/plug";
import { lazyView } from "../app/lazyView";
import { InboxProvider, WindowBadge } from "./provider";

export const ActivityPage = lazyView(() => import("./ActivityPage").then((m) => m.ActivityPage));

export const activityArea: Area = {
  name: "activity",
  providers: { inbox: InboxProvider },
  hosts: [WindowBadge],
};
