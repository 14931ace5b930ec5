// What the desktop side of the page needs of the shell's bridge, as one value, so tests can
// hand in a fake shell or a plain browser.
import { inDesktopShell, invoke, listen } from "../lib/native";

export interface DesktopHost {
  /** False in a plain browser: no native call is made. */
  readonly inShell: boolean;
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  /** Listens to an event on this window; returns the unsubscribe. */
  listen(event: string, handler: (payload: unknown) => void): () => void;
  readonly userAgent: string;
}

export const nativeHost: DesktopHost = {
  inShell: inDesktopShell,
  invoke: (cmd, args) => invoke(cmd, args),
  listen: (event, handler) => listen(event, (e) => handler(e.payload)),
  userAgent: typeof navigator === "undefined" ? "" : navigator.userAgent,
};

/** "plugin:<name>|<command>", the way the window layer routes plugin calls. */
export function pluginCommand(plugin: string, command: string): string {
  return `plugin:${plugin}|${command}`;
}

export type Platform = "macos" | "windows" | "other";

export function platformOf(userAgent: string): Platform {
  if (/Macintosh|Mac OS X/.test(userAgent)) return "macos";
  if (userAgent.includes("Windows")) return "windows";
  return "other";
}

/** "Mac", "PC" or "computer". */
export function platformWord(platform: Platform): string {
  return platform === "macos" ? "Mac" : platform === "windows" ? "PC" : "computer";
}

/** "⌘" on macOS, else "Ctrl+". */
export function shortcutPrefix(platform: Platform): string {
  return platform === "macos" ? "⌘" : "Ctrl+";
}

/** "menu bar" on macOS, else "system tray". */
export function trayWord(platform: Platform): string {
  return platform === "macos" ? "menu bar" : "system tray";
}
