import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { NotificationItem } from "../lib/live";
import { DesktopNotifier, type NotifierDeps } from "./notifier";
import { defaultSoundPrefs } from "./prefs";

function setup(over: Partial<NotifierDeps> = {}) {
  const shown: { title: string; body: string; systemSound?: boolean }[] = [];
  const played: string[] = [];
  const deps: NotifierDeps = {
    notify: (title, body, options) => {
      shown.push({ title, body, systemSound: options.systemSound });
      return Promise.resolve(true);
    },
    playSound: (kind) => {
      played.push(kind);
      return Promise.resolve(true);
    },
    audioReady: () => true,
    focused: () => false,
    prefs: () => ({ ...defaultSoundPrefs(), toasts: true }),
    ...over,
  };
  return { notifier: new DesktopNotifier(deps), shown, played };
}

const roomMessage = (n: number): NotificationItem => ({
  kind: "message",
  title: `Ana in #general (${n})`,
  body: `message ${n}`,
  target: { kind: "message", roomId: "r1", messageId: `m${n}`, parentId: null },
  key: "room:r1",
  burstTitle: (count) => `${count} new messages in #general`,
});

describe("DesktopNotifier", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date("2026-03-02T10:00:00Z"));
  });
  afterEach(() => vi.useRealTimers());

  it("groups a burst in one room: the first at once, the rest as one summary", () => {
    const { notifier, shown } = setup();
    notifier.deliver(roomMessage(1));
    vi.advanceTimersByTime(1_000);
    notifier.deliver(roomMessage(2));
    vi.advanceTimersByTime(1_000);
    notifier.deliver(roomMessage(3));
    expect(shown.map((s) => s.title)).toEqual(["Ana in #general (1)"]);

    // The release is 5,050 ms after the second message.
    vi.advanceTimersByTime(4_049);
    expect(shown).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(shown).toEqual([
      { title: "Ana in #general (1)", body: "message 1", systemSound: false },
      { title: "2 new messages in #general", body: "message 3", systemSound: false },
    ]);
  });

  it("releases a single held item under its own title", () => {
    const { notifier, shown } = setup();
    notifier.deliver(roomMessage(1));
    vi.advanceTimersByTime(100);
    notifier.deliver(roomMessage(2));
    vi.advanceTimersByTime(5_050);
    expect(shown.map((s) => s.title)).toEqual(["Ana in #general (1)", "Ana in #general (2)"]);
  });

  it("releases a burst that begins while an earlier release is still waiting", () => {
    const { notifier, shown } = setup();
    notifier.deliver(roomMessage(1));
    vi.advanceTimersByTime(4_000);
    notifier.deliver(roomMessage(2)); // held; its release is due at 9,050
    vi.advanceTimersByTime(2_000);
    notifier.deliver(roomMessage(3)); // a new window: shows at once
    vi.advanceTimersByTime(1_000);
    notifier.deliver(roomMessage(4)); // held in the new window
    vi.advanceTimersByTime(10_000);
    expect(shown.map((s) => s.body)).toEqual(["message 1", "message 3", "message 4"]);
  });

  it("never groups an item without a key", () => {
    const { notifier, shown } = setup();
    const ask: NotificationItem = { kind: "needsYou", title: "OK?", body: "b", target: null };
    notifier.deliver(ask);
    notifier.deliver(ask);
    expect(shown).toHaveLength(2);
  });

  it("throttles sounds by priority", () => {
    const { notifier, played } = setup();
    notifier.deliver({ ...roomMessage(1), key: undefined });
    vi.advanceTimersByTime(1_000);
    notifier.deliver({ kind: "mention", title: "t", body: "b", target: null });
    vi.advanceTimersByTime(1_000);
    notifier.deliver({ ...roomMessage(2), key: undefined });
    vi.advanceTimersByTime(2_000);
    notifier.deliver({ ...roomMessage(3), key: undefined });
    expect(played).toEqual(["message", "mention", "message"]);
  });

  it("holds everything back during quiet hours, then lets it through", () => {
    const { notifier, shown, played } = setup();
    notifier.setQuietUntil("2026-03-02T11:00:00Z");
    expect(notifier.isQuiet()).toBe(true);
    notifier.deliver(roomMessage(1));
    expect(shown).toHaveLength(0);
    expect(played).toHaveLength(0);
    vi.setSystemTime(new Date("2026-03-02T11:00:00Z"));
    expect(notifier.isQuiet()).toBe(false);
    notifier.setQuietUntil(null);
    notifier.deliver(roomMessage(2));
    expect(shown).toHaveLength(1);
  });

  it("asks the desktop for its sound before any gesture unlocked the page's audio", () => {
    const { notifier, shown, played } = setup({ audioReady: () => false });
    notifier.deliver({ kind: "mention", title: "t", body: "b", target: null });
    expect(played).toEqual([]);
    expect(shown[0]!.systemSound).toBe(true);
  });
});
