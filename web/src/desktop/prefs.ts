// Preferences that belong to this computer rather than to the account. Storage that can't be
// read gives the defaults; writes it refuses are dropped.
import { readStored, writeStored } from "../lib/prefs/storage";
import type { NotificationKind } from "../lib/live";
import type { Platform } from "./host";

export const NOTIFICATIONS_KEY = "pellmora.notifications.v1";
export const SOUNDS_KEY = "pellmora.sounds.v2";
export const SOUNDS_OLD_KEY = "pellmora.sounds.v1";
export const CLOSE_TO_TRAY_KEY = "pellmora.closeToTray.v1";
export const FILE_PREVIEWS_KEY = "pellmora.filePreviews.v1";
export const COLLAPSED_PREVIEWS_KEY = "pellmora.filePreviews.collapsed.v1";
export const JOIN_MUTED_KEY = "pellmora.huddles.joinMuted.v1";

export const SOUND_KINDS: readonly NotificationKind[] = [
  "message",
  "mention",
  "agent",
  "needsYou",
  "error",
];

export interface SoundPrefs {
  sounds: boolean;
  volume: number;
  sound: Record<NotificationKind, boolean>;
  whenFocused: Record<NotificationKind, boolean>;
}

export function defaultSoundPrefs(): SoundPrefs {
  return {
    sounds: true,
    volume: 0.8,
    sound: { message: true, mention: true, agent: true, needsYou: true, error: true },
    whenFocused: { message: false, mention: true, agent: true, needsYou: true, error: true },
  };
}

export interface NotificationPrefs extends SoundPrefs {
  toasts: boolean;
}

function clamp01(n: number): number {
  return Math.min(1, Math.max(0, n));
}

function overlayFlags(
  into: Record<NotificationKind, boolean>,
  from: unknown,
): Record<NotificationKind, boolean> {
  if (!from || typeof from !== "object") return into;
  const given = from as Record<string, unknown>;
  const out = { ...into };
  for (const kind of SOUND_KINDS) {
    if (typeof given[kind] === "boolean") out[kind] = given[kind];
  }
  return out;
}

/** Every boolean of the stored object over the defaults; anything else is ignored. */
export function parseSoundPrefs(text: string | null, old = false): SoundPrefs {
  const prefs = defaultSoundPrefs();
  if (text === null) return prefs;
  let raw: unknown;
  try {
    raw = JSON.parse(text);
  } catch {
    return prefs;
  }
  if (!raw || typeof raw !== "object") return prefs;
  const given = raw as Record<string, unknown>;
  if (typeof given.sounds === "boolean") prefs.sounds = given.sounds;
  if (typeof given.volume === "number" && Number.isFinite(given.volume)) {
    prefs.volume = clamp01(given.volume);
  }
  prefs.sound = overlayFlags(prefs.sound, given.sound);
  if (!old) prefs.whenFocused = overlayFlags(prefs.whenFocused, given.whenFocused);
  return prefs;
}

export function readSoundPrefs(): SoundPrefs {
  const current = readStored(SOUNDS_KEY);
  if (current !== null) return parseSoundPrefs(current);
  return parseSoundPrefs(readStored(SOUNDS_OLD_KEY), true);
}

export function writeSoundPrefs(prefs: SoundPrefs): void {
  writeStored(SOUNDS_KEY, JSON.stringify(prefs));
}

export function readNotificationsOn(): boolean {
  return readStored(NOTIFICATIONS_KEY) !== "off";
}

export function writeNotificationsOn(on: boolean): void {
  writeStored(NOTIFICATIONS_KEY, on ? "on" : "off");
}

export function readNotificationPrefs(): NotificationPrefs {
  return { ...readSoundPrefs(), toasts: readNotificationsOn() };
}

export function readCloseToTray(platform: Platform): boolean {
  const stored = readStored(CLOSE_TO_TRAY_KEY);
  if (stored === "on") return true;
  if (stored === "off") return false;
  return platform !== "other";
}

export function writeCloseToTray(on: boolean): void {
  writeStored(CLOSE_TO_TRAY_KEY, on ? "on" : "off");
}

export function readFilePreviews(): boolean {
  return readStored(FILE_PREVIEWS_KEY) !== "off";
}

export const FILE_PREVIEWS_EVENT = "pellmora:file-previews";

export function writeFilePreviews(on: boolean): void {
  writeStored(FILE_PREVIEWS_KEY, on ? "on" : "off");
  if (typeof window !== "undefined") window.dispatchEvent(new Event(FILE_PREVIEWS_EVENT));
}

const COLLAPSED_LIMIT = 500;

export function readCollapsedPreviews(): string[] {
  try {
    const raw: unknown = JSON.parse(readStored(COLLAPSED_PREVIEWS_KEY) ?? "[]");
    return Array.isArray(raw) ? raw.filter((id): id is string => typeof id === "string") : [];
  } catch {
    return [];
  }
}

/** Folds or unfolds a preview; only the last 500 folded ids are kept. */
export function setPreviewCollapsed(id: string, collapsed: boolean): void {
  const ids = readCollapsedPreviews().filter((x) => x !== id);
  if (collapsed) ids.push(id);
  writeStored(COLLAPSED_PREVIEWS_KEY, JSON.stringify(ids.slice(-COLLAPSED_LIMIT)));
}

export function readJoinMuted(): boolean {
  return readStored(JOIN_MUTED_KEY) === "on";
}

export function writeJoinMuted(on: boolean): void {
  writeStored(JOIN_MUTED_KEY, on ? "on" : "off");
}
