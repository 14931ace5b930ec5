// Past conversations of an agent chat: the dialog, the open one with its banner, and finding
// the conversation of a message to flash.
export { usePastView, PAST_MAX } from "./usePastView";
export type { PastView, PastViewOptions } from "./usePastView";
export { PastConversationsDialog } from "./PastConversationsDialog";
export type { PastConversationsDialogProps } from "./PastConversationsDialog";
export { PastBanner } from "./PastBanner";
export type { PastBannerProps } from "./PastBanner";
export { useStartNewConversation } from "./useStartNewConversation";
export { loadPages, PAGE_SIZE } from "./pages";
