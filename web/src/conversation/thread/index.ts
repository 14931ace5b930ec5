// The thread panel and what the layout keeps about the open thread.
export { ThreadPanel, HUDDLE_THREAD_WIDTH, replyCountText, threadPlace } from "./ThreadPanel";
export type { ThreadPanelProps } from "./ThreadPanel";
export { threadTarget, type ThreadTarget } from "./target";
export { ThreadUnread, type ThreadUnreadState } from "./unread";
