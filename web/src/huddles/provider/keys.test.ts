import { describe, expect, it } from "vitest";
import { conversation } from "../../lib/live/testing";
import { canHoldHuddle, huddleKeyOf, shortcutLabels } from "./keys";

const key = (over: Partial<KeyboardEvent>) => ({
  key: "",
  code: "",
  ctrlKey: false,
  metaKey: false,
  shiftKey: true,
  altKey: false,
  ...over,
});

describe("huddle keys", () => {
  it.each([
    [
      "Ctrl+Shift+Space elsewhere",
      key({ ctrlKey: true, code: "Space", key: " " }),
      "other",
      "mute",
    ],
    ["Ctrl+Shift+H elsewhere", key({ ctrlKey: true, code: "KeyH", key: "H" }), "other", "huddle"],
    ["Cmd+Shift+H on macOS", key({ metaKey: true, code: "KeyH", key: "h" }), "macos", "huddle"],
    ["Ctrl+Shift+H on macOS", key({ ctrlKey: true, code: "KeyH", key: "H" }), "macos", null],
    ["with Alt", key({ ctrlKey: true, altKey: true, code: "KeyH" }), "other", null],
    ["without Shift", key({ ctrlKey: true, shiftKey: false, code: "Space" }), "other", null],
    ["another letter", key({ ctrlKey: true, code: "KeyJ", key: "J" }), "other", null],
  ] as const)("%s", (_, event, platform, expected) => {
    expect(huddleKeyOf(event, platform)).toBe(expected);
  });

  it("labels the shortcuts per platform", () => {
    expect(shortcutLabels("macos")).toEqual({ mute: "⌘⇧Space", huddle: "⌘⇧H" });
    expect(shortcutLabels("windows")).toEqual({ mute: "Ctrl+Shift+Space", huddle: "Ctrl+Shift+H" });
  });

  it.each([
    ["a room", conversation({ id: "r-1" }), true],
    ["a direct message with someone", conversation({ id: "d-1", kind: "dm" }), true],
    ["a note to self", conversation({ id: "d-2", kind: "dm", memberIds: ["m-me"] }), false],
    ["an agent chat", conversation({ id: "a-1", kind: "agent" }), false],
    ["a room with a purpose", conversation({ id: "r-2", purpose: "approvals" }), false],
    ["an archived room", conversation({ id: "r-3", archivedAt: "2026-01-01T00:00:00Z" }), false],
    ["a room the user can't post in", conversation({ id: "r-4", canPost: false }), false],
    ["nothing open", undefined, false],
  ])("%s can hold a huddle: %s", (_, c, expected) => {
    expect(canHoldHuddle(c, "m-me")).toBe(expected);
  });
});
