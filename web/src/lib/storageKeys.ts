// Every local-storage key the web client uses, in one place. Modules that owned a key before
// keep their constant; the table below names them all so nothing collides, and every access
// goes through the guarded helpers of prefs/storage.
import { ACCOUNTS_KEY, LEGACY_SERVER_KEY } from "./accounts/store";
import { DIRECTORY_KEY } from "./accounts/directory";
import { APPEARANCE_CSS_KEY, APPEARANCE_KEY, THEME_KEY } from "./appearance/keys";

export { readStored, writeStored, removeStored } from "./prefs/storage";
export { ACCOUNTS_KEY, LEGACY_SERVER_KEY, DIRECTORY_KEY, THEME_KEY, APPEARANCE_KEY };
export { APPEARANCE_CSS_KEY };

export const VERSION_NOTICE_KEY = "pellmora.versionNotice.v1";
export const SIDEBAR_KEY = "pellmora.sidebar.v1";
export const SIDEBAR_MORE_KEY = "pellmora.sidebar.more";
export const SIDEBAR_WIDTH_KEY = "pellmora.sidebarWidth.v1";
export const THREAD_WIDTH_KEY = "pellmora.threadWidth.v1";
export const EVENT_INSPECTOR_WIDTH_KEY = "pellmora.eventInspector.width.v1";
export const APP_PANEL_WIDTH_KEY = "pellmora.appPanel.width";
export const FILE_DETAIL_WIDTH_KEY = "pellmora.fileDetail.width.v1";
export const TODO_WIDTH_KEY = "pellmora.todoWidth.v1";
export const TASK_WIDTH_KEY = "pellmora.taskWidth.v1";
export const NOTIFICATIONS_KEY = "pellmora.notifications.v1";
export const SOUNDS_KEY = "pellmora.sounds.v2";
export const SOUNDS_V1_KEY = "pellmora.sounds.v1";
export const CLOSE_TO_TRAY_KEY = "pellmora.closeToTray.v1";
export const FILE_PREVIEWS_KEY = "pellmora.filePreviews.v1";
export const FILE_PREVIEWS_COLLAPSED_KEY = "pellmora.filePreviews.collapsed.v1";
export const HUDDLES_JOIN_MUTED_KEY = "pellmora.huddles.joinMuted.v1";
export const TRANSCRIPTION_KEY = "pellmora.transcription.v1";
export const EMOJI_USAGE_KEY = "pellmora.emoji.usage.v1";
export const EMOJI_TONE_KEY = "pellmora.emoji.tone.v1";
export const DRAFTS_KEY = "pellmora.drafts.v1";
export const COMPOSER_TOOLBAR_KEY = "pellmora.composer.toolbar.v1";
export const INBOX_TAB_KEY = "pellmora.inbox.tab";
export const HUDDLE_WINDOW_KEY = "pellmora.huddles.window.v1";
export const TODO_NOTIFY_KEY = "pellmora.todoNotify.v1";
export const WORK_KEY = "pellmora.work.v1";

/** Per workspace: the last open conversation and the recent ones. */
export const workspaceMemoryKey = (server: string, workspaceId: string) =>
  `pellmora.workspace.${server}|${workspaceId}`;
export const agentAvatarKey = (scope: string, agentId: string) =>
  `pellmora:agent-avatar:v1:${scope}:${agentId}`;
export const settingsSectionKey = (section: string) => `pellmora.section.${section}.v1`;
export const chatMemorySeenKey = (id: string) => `pellmora.chatMemorySeen.${id}`;
export const passedMeetingsKey = (id: string) => `pellmora.passedMeetings.${id}`;
export const thisComputerKey = (server: string, workspaceId: string) =>
  `pellmora.thisMac.v1:${server}|${workspaceId}`;
export const wslComputersKey = (server: string, workspaceId: string) =>
  `pellmora.wslComputers.v1:${server}|${workspaceId}`;

/** Keys that are one name, in the order the table lists them. */
export const FIXED_KEYS: readonly string[] = [
  ACCOUNTS_KEY,
  LEGACY_SERVER_KEY,
  DIRECTORY_KEY,
  VERSION_NOTICE_KEY,
  SIDEBAR_KEY,
  SIDEBAR_MORE_KEY,
  SIDEBAR_WIDTH_KEY,
  THREAD_WIDTH_KEY,
  EVENT_INSPECTOR_WIDTH_KEY,
  APP_PANEL_WIDTH_KEY,
  FILE_DETAIL_WIDTH_KEY,
  TODO_WIDTH_KEY,
  TASK_WIDTH_KEY,
  THEME_KEY,
  APPEARANCE_KEY,
  APPEARANCE_CSS_KEY,
  NOTIFICATIONS_KEY,
  SOUNDS_KEY,
  SOUNDS_V1_KEY,
  CLOSE_TO_TRAY_KEY,
  FILE_PREVIEWS_KEY,
  FILE_PREVIEWS_COLLAPSED_KEY,
  HUDDLES_JOIN_MUTED_KEY,
  TRANSCRIPTION_KEY,
  EMOJI_USAGE_KEY,
  EMOJI_TONE_KEY,
  DRAFTS_KEY,
  COMPOSER_TOOLBAR_KEY,
  INBOX_TAB_KEY,
  HUDDLE_WINDOW_KEY,
  TODO_NOTIFY_KEY,
  WORK_KEY,
];

/** Keys with a server, workspace or item part, built for a sample of those parts. */
export const KEY_FAMILIES: readonly ((a: string, b: string) => string)[] = [
  workspaceMemoryKey,
  agentAvatarKey,
  (a) => settingsSectionKey(a),
  (a) => chatMemorySeenKey(a),
  (a) => passedMeetingsKey(a),
  thisComputerKey,
  wslComputersKey,
];
