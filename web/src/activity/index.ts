// Activity: the viewer's inbox, followed threads, saved messages and the window badge.
export { InboxProvider, useInboxOptional, WindowBadge, useSidebarActivity } from "./provider";
export { ActivityPage } from "./ActivityPage";
