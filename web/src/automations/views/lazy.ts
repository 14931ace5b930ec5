// The automations' views, each fetched on first use. The page is fetched in idle time after the
// first paint, and brings the room tab, the message cards and the answers' tag with it.
import { lazyView } from "../../app/lazyView";
import type { RoomDetailTabProps } from "../../rooms/details/tabs";
import type { PageProps } from "../../shell/sidebarSlots";
import type { MessageRecord } from "../../messages/types";
import type { AutomationCardEvent } from "./AutomationCards";

export const RoomAutomationsTab = lazyView<RoomDetailTabProps>(() =>
  import("./RoomTab").then((m) => m.RoomAutomationsTab),
);

export const AutomationCard = lazyView<{ message: MessageRecord; event: AutomationCardEvent }>(() =>
  import("./AutomationCards").then((m) => m.AutomationCard),
);

export const PostedByTag = lazyView<{ message: MessageRecord }>(() =>
  import("./PostedBy").then((m) => m.PostedByTag),
);

const page = lazyView<PageProps>(() => import("./Page").then((m) => m.AutomationsPage));
const loadPage = page.preload;

export const AutomationsPage = Object.assign(page, {
  preload: () =>
    Promise.all([
      loadPage(),
      RoomAutomationsTab.preload(),
      AutomationCard.preload(),
      PostedByTag.preload(),
    ]),
});
