// @vitest-environment node
// Runs in America/New_York (vite.config.ts): 2025 springs forward on Sunday 9 March and falls
// back on Sunday 2 November, so the cases below cross both changes.
import { describe, expect, it } from "vitest";
import { statusLabel } from "../shell/status";
import {
  activeStatus,
  clearAfterTime,
  proposedCustomTime,
  untilPhrase,
  type ClearAfter,
} from "./status";

const local = (y: number, m: number, d: number, h = 0, min = 0, s = 0) =>
  new Date(y, m - 1, d, h, min, s);

describe("until phrases", () => {
  const wed = local(2025, 3, 5, 10, 0); // Wednesday
  it.each([
    ["later the same day", wed, local(2025, 3, 5, 17, 30), "until 5:30 PM"],
    ["the next morning", wed, local(2025, 3, 6, 9, 0), "until tomorrow, 9:00 AM"],
    [
      "just past midnight",
      local(2025, 3, 5, 23, 30),
      local(2025, 3, 6, 0, 15),
      "until tomorrow, 12:15 AM",
    ],
    ["two days on", wed, local(2025, 3, 7, 12, 0), "until Friday"],
    ["five days on, across the spring change", wed, local(2025, 3, 10, 8, 0), "until Monday"],
    ["six days on", wed, local(2025, 3, 11, 8, 0), "until Tue, Mar 11"],
    // 23 hours later by the clock, but the next calendar day.
    [
      "the night the clocks spring",
      local(2025, 3, 8, 23, 0),
      local(2025, 3, 9, 23, 59, 59),
      "until tomorrow, 11:59 PM",
    ],
    // 25 hours later by the clock, still the next calendar day.
    [
      "the night the clocks fall back",
      local(2025, 11, 1, 22, 0),
      local(2025, 11, 2, 22, 0),
      "until tomorrow, 10:00 PM",
    ],
  ])("%s", (_, now, end, phrase) => {
    expect(untilPhrase(end.toISOString(), now)).toBe(phrase);
  });

  it("says nothing for an unreadable time", () => {
    expect(untilPhrase("soon", wed)).toBe("");
  });
});

describe("clear after", () => {
  it.each<[string, ClearAfter, Date, Date]>([
    ["30 minutes", "30m", local(2025, 3, 5, 10, 0), local(2025, 3, 5, 10, 30)],
    // Four hours of real time across the spring change land at 5:30, not 4:30.
    ["4 hours across the change", "4h", local(2025, 3, 9, 0, 30), local(2025, 3, 9, 5, 30)],
    ["today", "today", local(2025, 3, 5, 10, 0), local(2025, 3, 5, 23, 59, 59)],
    // The day the clocks fall back is 25 hours long; its end is still 23:59:59.
    ["today, on a 25-hour day", "today", local(2025, 11, 2, 0, 30), local(2025, 11, 2, 23, 59, 59)],
    [
      "this week, from a Wednesday",
      "week",
      local(2025, 3, 5, 10, 0),
      local(2025, 3, 9, 23, 59, 59),
    ],
    ["this week, on a Sunday", "week", local(2025, 3, 9, 10, 0), local(2025, 3, 9, 23, 59, 59)],
    [
      "this week, late on a Sunday",
      "week",
      local(2025, 3, 16, 23, 50),
      local(2025, 3, 16, 23, 59, 59),
    ],
    [
      "this week, from a Saturday before the fall change",
      "week",
      local(2025, 11, 1, 9, 0),
      local(2025, 11, 2, 23, 59, 59),
    ],
  ])("%s", (_, choice, now, end) => {
    expect(clearAfterTime(choice, now)).toBe(end.toISOString());
  });

  it("keeps the chosen time, and gives no end for never or a custom choice without a time", () => {
    const now = local(2025, 3, 5, 10, 0);
    const at = local(2025, 3, 20, 14, 15);
    expect(clearAfterTime("custom", now, at)).toBe(at.toISOString());
    expect(clearAfterTime("custom", now, null)).toBeNull();
    expect(clearAfterTime("never", now)).toBeNull();
  });

  it.each([
    [local(2025, 3, 5, 10, 0), local(2025, 3, 5, 11, 0)],
    [local(2025, 3, 5, 10, 7, 30), local(2025, 3, 5, 11, 15)],
    [local(2025, 3, 5, 23, 50), local(2025, 3, 6, 1, 0)],
  ])("proposes an hour from %s, up to the quarter: %s", (now, proposed) => {
    expect(proposedCustomTime(now)).toEqual(proposed);
  });
});

describe("the active-status rule", () => {
  const now = Date.parse("2025-03-05T15:00:00Z");
  it.each([
    ["no status", null, false],
    ["neither emoji nor text", { emoji: "", text: "", expiresAt: null }, false],
    ["an emoji alone", { emoji: "🌴", text: "", expiresAt: null }, true],
    ["a text alone", { text: "Heads down", expiresAt: null }, true],
    ["one that ends later", { text: "Lunch", expiresAt: "2025-03-05T15:00:01Z" }, true],
    ["one that ends now", { text: "Lunch", expiresAt: "2025-03-05T15:00:00Z" }, false],
    ["one that has ended", { text: "Lunch", expiresAt: "2025-03-05T14:00:00Z" }, false],
  ])("%s", (_, status, active) => {
    expect(activeStatus(status, now) !== null).toBe(active);
  });

  it("holds in the user menu too: an expired status reads as none", () => {
    const lunch = { emoji: "🍜", text: "Lunch", expiresAt: "2025-03-05T14:00:00Z" };
    expect(statusLabel(lunch, now)).toEqual({ emoji: null, text: "Set a status" });
    expect(statusLabel({ ...lunch, expiresAt: "2025-03-05T16:00:00Z" }, now)).toEqual({
      emoji: "🍜",
      text: "Lunch",
    });
  });
});
