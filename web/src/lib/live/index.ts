export {
  WorkspaceProvider,
  useWorkspace,
  useLiveWorkspace,
  useLive,
  useRoomMessages,
  useThreadReplies,
  useConnection,
  useLiveEvents,
  type WorkspaceProviderProps,
} from "./WorkspaceProvider";
export type { WorkspaceValue } from "./value";
export {
  LiveWorkspace,
  DEFAULT_CAPABILITIES,
  validMessageBody,
  type LiveOptions,
} from "./workspace";
export { RealtimeChannel, channelAddress, type SocketLike, type SocketFactory } from "./channel";
export { ACCEPTED_EVENTS, ListenerSet, routeOf } from "./listeners";
export { mentionIndex, mentionsHandle } from "./mentions";
export { plainText, clipSnippet } from "./text";
export { goneForGood } from "./events";
export {
  notificationKind,
  silentNotifier,
  relayMessageNotifies,
  defaultNotificationLabel,
  type Notifier,
  type NotificationItem,
  type NotificationKind,
  type NavigationTarget,
} from "./notify";
export {
  takeUnreadSnapshot,
  peekUnreadSnapshot,
  lastReadTime,
  subscribeUnreadSnapshots,
  type UnreadSnapshot,
} from "./readMarkers";
export { rendererLookups, subscribeRendererLookups, type RendererLookups } from "./rendererLookups";
export {
  conversationTitle,
  displayName,
  firstName,
  isAgentConversation,
  isWorkspaceAgent,
  REMOVED_MEMBER,
  type RoomEntry,
} from "./lookups";
export type * from "./types";
