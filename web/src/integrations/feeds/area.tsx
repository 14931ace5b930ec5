// What feeds add: each service's panel inside its Connections entry and the entry's status,
// read from the workspace's feed sources; the client and the panel load on first use.
import { lazyView } from "../../app/lazyView";
import type { Area } from "../../app/plug";
import { integrationPanels, type FeedPanelProps } from "../connections/registry";
import type { FeedSource } from "./client";
import { emptySource, entryStatus } from "./source";

const FeedPanel = lazyView<FeedPanelProps<FeedSource>>(() =>
  import("./panel/FeedPanel").then((m) => m.FeedPanel),
);

export const feedsArea: Area = {
  name: "feeds",
  install: () => {
    integrationPanels.registerFeeds<FeedSource>({
      load: (api) => import("./client").then((m) => m.feedsClient(api).sources()),
      empty: emptySource,
      status: entryStatus,
      Panel: FeedPanel,
    });
  },
};
