// The apps' views, each fetched on first use (and in idle time after the first paint).
import { lazyView } from "../../app/lazyView";
import type { Conversation } from "../../lib/live";
import type { MessageRecord } from "../../messages/types";
import type { PageProps, SidePanelProps } from "../../shell/sidebarSlots";
import type { NewAppDialogProps } from "../new/NewAppDialog";
import type { AppTarget } from "../types";

export const AppsPage = lazyView<PageProps>(() => import("./AppsPage").then((m) => m.AppsPage));

export const NewAppDialog = lazyView<NewAppDialogProps>(() =>
  import("../new/NewAppDialog").then((m) => m.NewAppDialog),
);

export const ConversationApps = lazyView<{ conversation: Conversation }>(() =>
  import("./ConversationApps").then((m) => m.ConversationApps),
);

export const AppMessageCard = lazyView<{ message: MessageRecord }>(() =>
  import("../cards/AppMessageCard").then((m) => m.AppMessageCard),
);

export const AppSidePanel = lazyView<SidePanelProps & { target?: AppTarget }>(() =>
  import("../page/AppPanel").then((m) => m.AppPanel),
);
