import { describe, expect, it } from "vitest";
import type { NotificationKind } from "../lib/live";
import { decideNotification, Grouper, SoundThrottle } from "./decide";
import { defaultSoundPrefs, type NotificationPrefs } from "./prefs";

const prefs = (over: Partial<NotificationPrefs> = {}): NotificationPrefs => ({
  ...defaultSoundPrefs(),
  toasts: true,
  ...over,
});
const calm = { focused: false, viewing: false, quiet: false, muted: false, audioReady: true };

describe("decideNotification", () => {
  it.each<[string, NotificationKind, Partial<typeof calm>, ReturnType<typeof decideNotification>]>([
    ["in the background", "message", {}, { toast: true, sound: "message", osSound: false }],
    ["quiet hours", "needsYou", { quiet: true }, { toast: false, sound: null, osSound: false }],
    ["a muted source", "mention", { muted: true }, { toast: false, sound: null, osSound: false }],
    [
      "focused on the conversation: no toast, no message sound",
      "message",
      { focused: true, viewing: true },
      { toast: false, sound: null, osSound: false },
    ],
    [
      "focused elsewhere: message sound is off while focused by default",
      "message",
      { focused: true },
      { toast: true, sound: null, osSound: false },
    ],
    [
      "needs-you sounds even while viewing",
      "needsYou",
      { focused: true, viewing: true },
      { toast: false, sound: "needsYou", osSound: false },
    ],
    [
      "error sounds even while viewing",
      "error",
      { focused: true, viewing: true },
      { toast: false, sound: "error", osSound: false },
    ],
    [
      "a mention while viewing stays silent",
      "mention",
      { focused: true, viewing: true },
      { toast: false, sound: null, osSound: false },
    ],
    [
      "audio not running: the desktop makes the sound",
      "mention",
      { audioReady: false },
      { toast: true, sound: null, osSound: true },
    ],
  ])("%s", (_name, kind, situation, expected) => {
    expect(decideNotification(kind, prefs(), { ...calm, ...situation })).toEqual(expected);
  });

  it("plays a focused message sound only when whenFocused is on and not viewing", () => {
    const on = prefs({ whenFocused: { ...defaultSoundPrefs().whenFocused, message: true } });
    expect(decideNotification("message", on, { ...calm, focused: true }).sound).toBe("message");
    expect(
      decideNotification("message", on, { ...calm, focused: true, viewing: true }).sound,
    ).toBeNull();
  });

  it.each([
    ["sounds off", { sounds: false }],
    ["volume 0", { volume: 0 }],
    ["the kind's sound off", { sound: { ...defaultSoundPrefs().sound, message: false } }],
  ])("no sound with %s", (_name, over) => {
    expect(decideNotification("message", prefs(over), calm)).toEqual({
      toast: true,
      sound: null,
      osSound: false,
    });
  });

  it("no toast with notifications off, but the sound still plays", () => {
    expect(decideNotification("agent", prefs({ toasts: false }), calm)).toEqual({
      toast: false,
      sound: "agent",
      osSound: false,
    });
  });
});

describe("Grouper", () => {
  it("shows the first, holds the rest and releases them once the window passed", () => {
    const g = new Grouper<string>();
    expect(g.offer("room:a", "1", 0)).toBe("show");
    expect(g.offer("room:a", "2", 1_000)).toBe("held");
    expect(g.offer("room:b", "x", 1_000)).toBe("show");
    expect(g.offer("room:a", "3", 2_000)).toBe("held");
    expect(g.release("room:a", 4_999)).toEqual([]);
    expect(g.release("room:a", 5_000)).toEqual(["2", "3"]);
    expect(g.release("room:a", 6_000)).toEqual([]);
    expect(g.offer("room:a", "4", 6_000)).toBe("show");
  });

  it("starts a new burst when the window has passed without a release", () => {
    const g = new Grouper<string>();
    g.offer("k", "1", 0);
    expect(g.offer("k", "2", 5_000)).toBe("show");
  });
});

describe("SoundThrottle", () => {
  it.each<[NotificationKind, number, NotificationKind, boolean]>([
    ["message", 1_000, "mention", true],
    ["mention", 1_000, "message", false],
    ["mention", 1_000, "mention", false],
    ["mention", 2_000, "message", true],
    ["agent", 1_499, "message", false],
    ["agent", 1_500, "message", true],
    ["error", 100, "needsYou", true],
    ["needsYou", 100, "error", false],
  ])("%s then %s ms later %s: plays %s", (first, gap, second, plays) => {
    const t = new SoundThrottle();
    expect(t.allow(first, 10_000)).toBe(true);
    expect(t.allow(second, 10_000 + gap)).toBe(plays);
  });

  it("measures from the last sound that played, not from a skipped one", () => {
    const t = new SoundThrottle();
    t.allow("mention", 0);
    expect(t.allow("message", 1_000)).toBe(false);
    expect(t.allow("message", 1_600)).toBe(true);
  });
});
