// Activity: the viewer's inbox, followed threads, saved messages and the window badge.
export {
  InboxProvider,
  useInbox,
  useInboxOptional,
  useInboxSaved,
  WindowBadge,
  useSidebarActivity,
  type InboxValue,
  type InboxSaved,
} from "./provider";
export { ActivityPage } from "./ActivityPage";
export {
  registerNeedRows,
  NEED_KINDS,
  type NeedKind,
  type NeedRowProps,
  type NeedSource,
  type Needs,
} from "./needs";
