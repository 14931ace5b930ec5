// What feeds add: each service's panel inside its Connections entry (loaded on first use) and
// the entry's status, read from the workspace's feed sources.
import { lazyView } from "../../app/lazyView";
import type { Area } from "../../app/plug";
import { integrationPanels, type FeedPanelProps } from "../connections/registry";
import { emptySource, feedsClient, type FeedSource } from "./client";
import { entryStatus } from "./panel/rules";

const FeedPanel = lazyView<FeedPanelProps<FeedSource>>(() =>
  import("./panel/FeedPanel").then((m) => m.FeedPanel),
);

export const feedsArea: Area = {
  name: "feeds",
  install: () => {
    integrationPanels.registerFeeds<FeedSource>({
      load: (api) => feedsClient(api).sources(),
      empty: emptySource,
      status: entryStatus,
      Panel: FeedPanel,
    });
  },
};
