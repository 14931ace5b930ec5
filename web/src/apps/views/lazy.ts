// The apps' views, each fetched on first use (and in idle time after the first paint).
import { lazyView } from "../../app/lazyView";
import type { Conversation } from "../../lib/live";
import type { MessageRecord } from "../../messages/types";
import type { AppSidePanelProps, PageProps } from "../../shell/sidebarSlots";
import type { PinnedAppsProps } from "./PinnedApps";

export const AppsPage = lazyView<PageProps>(() => import("./AppsPage").then((m) => m.AppsPage));

export const ConversationApps = lazyView<{ conversation: Conversation }>(() =>
  import("./ConversationApps").then((m) => m.ConversationApps),
);

export const AppMessageCard = lazyView<{ message: MessageRecord }>(() =>
  import("../cards/AppMessageCard").then((m) => m.AppMessageCard),
);

export const AppSidePanel = lazyView<AppSidePanelProps>(() =>
  import("./AppSidePanel").then((m) => m.AppSidePanel),
);

export const PinnedApps = lazyView<PinnedAppsProps>(() =>
  import("./PinnedApps").then((m) => m.PinnedApps),
);
