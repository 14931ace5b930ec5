// The desktop notification pipeline behind the live store's `Notifier`: quiet hours, the
// decision, sounds through the throttle, and bursts grouped per key.
import type { NotificationItem, Notifier } from "../lib/live";
import { decideNotification, GROUP_WINDOW_MS, Grouper, SoundThrottle } from "./decide";
import { readNotificationPrefs, type NotificationPrefs } from "./prefs";
import type { NotifyOptions } from "./wrappers";

/** A held group is released a little after its window ends. */
export const RELEASE_AFTER_MS = GROUP_WINDOW_MS + 50;

export interface NotifierDeps {
  notify(title: string, body: string, options: NotifyOptions): Promise<boolean>;
  playSound(kind: NotificationItem["kind"], volume: number): Promise<boolean>;
  audioReady(): boolean;
  /** The page has focus and is visible. */
  focused(): boolean;
  prefs?: () => NotificationPrefs;
  now?: () => number;
  setTimeout?: (fn: () => void, ms: number) => unknown;
}

function pageFocused(): boolean {
  if (typeof document === "undefined") return false;
  return document.hasFocus() && document.visibilityState === "visible";
}

export { pageFocused };

export class DesktopNotifier implements Notifier {
  private quietUntil: number | null = null;
  private readonly grouper = new Grouper<NotificationItem>();
  private readonly throttle = new SoundThrottle();
  // The release scheduled for each key's current burst. A burst that ends without its release
  // finding anything (a new one began first) must not stop the next burst getting one.
  private readonly pending = new Map<string, object>();
  private readonly now: () => number;
  private readonly later: (fn: () => void, ms: number) => unknown;
  private readonly prefs: () => NotificationPrefs;

  constructor(private readonly deps: NotifierDeps) {
    this.now = deps.now ?? Date.now;
    this.later = deps.setTimeout ?? ((fn, ms) => setTimeout(fn, ms));
    this.prefs = deps.prefs ?? readNotificationPrefs;
  }

  setQuietUntil = (time: string | null): void => {
    const at = time === null ? NaN : Date.parse(time);
    this.quietUntil = Number.isNaN(at) ? null : at;
  };

  isQuiet = (): boolean => this.quietUntil !== null && this.now() < this.quietUntil;

  deliver = (item: NotificationItem): void => {
    const prefs = this.prefs();
    const decision = decideNotification(item.kind, prefs, {
      focused: this.deps.focused(),
      viewing: item.viewing ?? false,
      quiet: this.isQuiet(),
      muted: item.muted ?? false,
      audioReady: this.deps.audioReady(),
    });
    if (decision.sound && this.throttle.allow(decision.sound, this.now())) {
      void this.deps.playSound(decision.sound, prefs.volume);
    }
    if (!decision.toast) return;
    const systemSound = decision.osSound;
    const key = item.key;
    if (!key || this.grouper.offer(key, item, this.now()) === "show") {
      if (key) this.pending.delete(key);
      this.show(item.title, item, systemSound);
      return;
    }
    if (this.pending.has(key)) return;
    const release = {};
    this.pending.set(key, release);
    this.later(() => {
      if (this.pending.get(key) === release) this.pending.delete(key);
      this.release(key, systemSound);
    }, RELEASE_AFTER_MS);
  };

  private release(key: string, systemSound: boolean): void {
    const held = this.grouper.release(key, this.now());
    const last = held[held.length - 1];
    if (!last) return;
    const title = held.length > 1 && last.burstTitle ? last.burstTitle(held.length) : last.title;
    this.show(title, last, systemSound);
  }

  private show(title: string, item: NotificationItem, systemSound: boolean): void {
    this.deps.notify(title, item.body, { target: item.target, systemSound }).catch(() => false);
  }
}
