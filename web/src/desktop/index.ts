// The desktop side of the web client: native wrappers with browser fallbacks, the device
// preferences, notifications with grouping and sounds, and the tray sync.
import type { NotificationItem } from "../lib/live";
import { nativeHost } from "./host";
import { DesktopNotifier, pageFocused } from "./notifier";
import { readCloseToTray, writeCloseToTray } from "./prefs";
import { SoundPlayer } from "./sounds";
import { desktop } from "./wrappers";

export {
  desktop,
  NativeWrappers,
  runtimeLabel,
  sessionCommand,
  isSafeSessionTarget,
  SESSION_ID,
  JUMP_EVENT,
} from "./wrappers";
export type { SessionTarget, NotifyOptions } from "./wrappers";
export { platformOf, platformWord, shortcutPrefix, trayWord, nativeHost } from "./host";
export type { DesktopHost, Platform } from "./host";
export * from "./prefs";
export { decideNotification, Grouper, SoundThrottle } from "./decide";
export { DesktopNotifier } from "./notifier";
export { SoundPlayer, SOUND_FILES, HUDDLE_SOUNDS } from "./sounds";
export { useTraySync } from "./useTraySync";
export { openTarget, OPEN_TODOS_EVENT, type TrayHandlers } from "./navigation";
export { TraySync, type TrayAction } from "./traySync";
export { buildTraySnapshot, LEAVING_SNAPSHOT, type TraySnapshot } from "./traySnapshot";
export { notificationKind } from "../lib/live";

/** The page's audio output and its sounds. */
export const sounds = new SoundPlayer();

/** The page's notification pipeline; hand it to `WorkspaceProvider` as `notifier`. */
export const desktopNotifier = new DesktopNotifier({
  notify: desktop.notify,
  playSound: (kind, volume) => sounds.playSound(kind, volume),
  // The native sound command is there on macOS inside the shell.
  audioReady: () => (desktop.inShell && desktop.platform === "macos") || sounds.audioReady,
  focused: pageFocused,
});

export const deliverNotification = (item: NotificationItem): void => desktopNotifier.deliver(item);
export const setQuietUntil = desktopNotifier.setQuietUntil;
export const isQuiet = desktopNotifier.isQuiet;
export const playSound = sounds.playSound;
export const playNamedSound = sounds.playNamedSound;
export const unlockSound = sounds.unlock;

export const openLink = desktop.openLink;
export const copyText = desktop.copyText;
export const saveText = desktop.saveText;
export const homeFolder = desktop.homeFolder;
export const hostName = desktop.hostName;
export const chooseFolder = desktop.chooseFolder;
export const openSession = desktop.openSession;
export const notificationsAllowed = desktop.notificationsAllowed;
export const notify = desktop.notify;
export const openNotificationSettings = desktop.openNotificationSettings;
export const setBadge = desktop.setBadge;

/** Tells the shell the stored close-to-tray choice; once at start-up. */
export function syncCloseToTray(host = nativeHost): void {
  if (!host.inShell) return;
  const on = readCloseToTray(desktop.platform);
  host.invoke("tray_set_close_to_tray", { on }).catch(() => {});
}

/** Stores the close-to-tray choice and tells the shell at once. */
export function setCloseToTray(on: boolean, host = nativeHost): void {
  writeCloseToTray(on);
  if (!host.inShell) return;
  host.invoke("tray_set_close_to_tray", { on }).catch(() => {});
}
