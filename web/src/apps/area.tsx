// What apps add: the list provider, the Apps page (directory or one app), the app beside the
// conversation, the sidebar entry with pinned apps, a conversation's apps tab and header count,
// and the app cards posted in conversations.
import { createElement } from "react";
import type { Area } from "../app/plug";
import type { AppsTab } from "../conversation/slots";
import type { Conversation } from "../lib/live";
import { appsButtonState } from "./conversation";
import { AppsProvider, useAppsMaybe } from "./provider";
import { useAppsEntry } from "./sidebar";
import { clearOpened, openedAt, watchAppRequests } from "./target";
import {
  AppMessageCard,
  AppSidePanel,
  AppsPage as PageView,
  ConversationApps,
  PinnedApps,
} from "./views/lazy";

const NO_APPS = { count: 0, waiting: false };

function useAppsButton(c: Conversation) {
  const apps = useAppsMaybe();
  return apps ? appsButtonState(apps.apps, c.id) : NO_APPS;
}

export const appsTab: AppsTab = {
  available: () => true,
  render: (conversation) => createElement(ConversationApps, { conversation }),
  openedAt,
  clearOpened,
  useButton: useAppsButton,
};

/** The page, fetched in idle time with the views it opens. */
export const AppsPage = Object.assign(PageView, {
  preload: () =>
    Promise.all([
      PageView.preload(),
      ConversationApps.preload(),
      AppMessageCard.preload(),
      PinnedApps.preload(),
    ]),
});

export const appsArea: Area = {
  name: "apps",
  providers: { apps: AppsProvider },
  pages: { apps: AppsPage },
  sidePanels: { app: AppSidePanel },
  sidebar: { entries: { apps: useAppsEntry } },
  conversationSlots: { tabs: { apps: appsTab } },
  messageSlots: {
    special: { app: (message) => createElement(AppMessageCard, { key: message.id, message }) },
  },
  install: () => {
    watchAppRequests();
  },
};
