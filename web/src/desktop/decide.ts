// Whether a notification shows and which sound goes with it, and the grouping of bursts.
import type { NotificationKind } from "../lib/live";
import type { NotificationPrefs } from "./prefs";

export interface Situation {
  focused: boolean;
  viewing: boolean;
  quiet: boolean;
  muted: boolean;
  audioReady: boolean;
}

export interface Decision {
  toast: boolean;
  sound: NotificationKind | null;
  osSound: boolean;
}

export function decideNotification(
  kind: NotificationKind,
  prefs: NotificationPrefs,
  s: Situation,
): Decision {
  if (s.quiet || s.muted) return { toast: false, sound: null, osSound: false };
  const toast = prefs.toasts && !(s.focused && s.viewing);
  const viewingMatters = kind !== "needsYou" && kind !== "error";
  const allowedFocused = prefs.whenFocused[kind] && !(viewingMatters && s.viewing);
  if (prefs.sounds && prefs.sound[kind] && prefs.volume > 0 && (!s.focused || allowedFocused)) {
    return s.audioReady
      ? { toast, sound: kind, osSound: false }
      : { toast, sound: null, osSound: toast };
  }
  return { toast, sound: null, osSound: false };
}

export const GROUP_WINDOW_MS = 5_000;

/** Per key: the first item of a burst shows; the rest are held for one summary. */
export class Grouper<T> {
  private entries = new Map<string, { since: number; held: T[] }>();

  offer(key: string, item: T, now: number): "show" | "held" {
    const entry = this.entries.get(key);
    if (!entry || now - entry.since >= GROUP_WINDOW_MS) {
      this.entries.set(key, { since: now, held: [] });
      return "show";
    }
    entry.held.push(item);
    return "held";
  }

  /** The held items once the window has passed; none before. */
  release(key: string, now: number): T[] {
    const entry = this.entries.get(key);
    if (!entry || now - entry.since < GROUP_WINDOW_MS) return [];
    this.entries.delete(key);
    return entry.held;
  }
}

export const SOUND_PRIORITY: Record<NotificationKind, number> = {
  message: 0,
  agent: 1,
  mention: 2,
  error: 3,
  needsYou: 4,
};

export const SOUND_GAP_MS = 1_500;

/** Skips a sound that follows another within 1,500 ms unless it matters more. */
export class SoundThrottle {
  private last: { kind: NotificationKind; time: number } | null = null;

  allow(kind: NotificationKind, now: number): boolean {
    const last = this.last;
    if (
      last &&
      now - last.time < SOUND_GAP_MS &&
      SOUND_PRIORITY[kind] <= SOUND_PRIORITY[last.kind]
    ) {
      return false;
    }
    this.last = { kind, time: now };
    return true;
  }
}
