// What rooms follow outside the workspace: the Follows tab (Linear, Sentry, …) and the GitHub
// tab of a room's details, each fetched when first opened.
import { createElement } from "react";
import { lazyView } from "../app/lazyView";
import type { Area } from "../app/plug";
import { roomDetailTabs, type RoomDetailTabProps } from "../rooms/details/tabs";

export const RoomFollowsTab = lazyView<RoomDetailTabProps>(() =>
  import("./feeds/follows/FollowsTab").then((m) => m.FollowsTab),
);

export const RoomGithubTab = lazyView<RoomDetailTabProps>(() =>
  import("./github/room/GithubTab").then((m) => m.GithubTab),
);

export const followsArea: Area = {
  name: "follows",
  install: () => {
    roomDetailTabs.follows = (props) => createElement(RoomFollowsTab, props);
    roomDetailTabs.github = (props) => createElement(RoomGithubTab, props);
  },
};
