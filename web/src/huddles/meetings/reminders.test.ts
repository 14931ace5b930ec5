// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  applyReminder,
  dropReminders,
  reminderKey,
  ringsAgain,
  startRing,
  startSet,
  type ReminderEvent,
} from "./reminders";
import { meeting } from "./testing";

const AT = "2026-12-16T10:00:00Z";
const before: ReminderEvent = { meeting: meeting(), kind: "before", occurrenceAt: AT };
const start: ReminderEvent = { ...before, kind: "start" };
const free = { inItsHuddle: false, rungForIt: false };

describe("a meeting reminder", () => {
  it("adds an entry keyed by meeting, occurrence and kind, and says when it starts", () => {
    const out = applyReminder([], before, free, "UTC");
    expect(out.entries).toEqual([{ key: `mt-1:${AT}:before`, ...before }]);
    expect(out.notify).toEqual({ title: "Design review", body: "Starts at 10:00" });
    expect(reminderKey(start)).toBe(`mt-1:${AT}:start`);
  });

  it("replaces the meeting's other entries and keeps other meetings'", () => {
    const other = applyReminder([], { ...before, meeting: meeting({ id: "mt-2" }) }, free).entries;
    const first = applyReminder(other, before, free).entries;
    const out = applyReminder(first, start, free);
    expect(out.entries.map((e) => e.key)).toEqual([`mt-2:${AT}:before`, `mt-1:${AT}:start`]);
    expect(out.notify?.body).toBe("Starting now");
  });

  it.each([
    ["its huddle is already ringing the user", start.meeting, { ...free, rungForIt: true }],
    ["it already has a huddle", meeting({ huddleId: "h-1" }), free],
  ])("adds no start card when %s, yet still notifies", (_, m, user) => {
    const out = applyReminder([], { ...start, meeting: m }, user);
    expect(out.entries).toEqual([]);
    expect(out.notify).toEqual({ title: "Design review", body: "Starting now" });
  });

  it("keeps a before card while rung, and does nothing for someone already in its huddle", () => {
    expect(applyReminder([], before, { ...free, rungForIt: true }).entries).toHaveLength(1);
    const shown = applyReminder([], before, free).entries;
    expect(applyReminder(shown, start, { inItsHuddle: true, rungForIt: false })).toEqual({
      entries: shown,
      notify: null,
    });
  });

  it("drops a meeting's entries", () => {
    const shown = applyReminder([], before, free).entries;
    expect(dropReminders(shown, "mt-1")).toEqual([]);
    expect(dropReminders(shown, "mt-2")).toEqual(shown);
  });
});

describe("when the ring starts again", () => {
  const one = applyReminder([], start, free).entries;
  const two = applyReminder(one, { ...start, meeting: meeting({ id: "mt-2" }) }, free).entries;
  it.each([
    ["a first start reminder", "", startSet(one), false, true],
    ["another start reminder joins", startSet(one), startSet(two), false, true],
    ["the same set", startSet(two), startSet(two), false, false],
    ["the last one goes", startSet(one), "", false, false],
    ["notifications paused", "", startSet(one), true, false],
  ])("%s", (_, was, now, paused, rings) => {
    expect(ringsAgain(was, now, paused)).toBe(rings);
  });

  it("counts only start reminders, in any order", () => {
    expect(startSet(applyReminder([], before, free).entries)).toBe("");
    expect(startSet([...two].reverse())).toBe(startSet(two));
  });
});

describe("the ring", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("plays at once, then every 3.2 s until 32 s have passed", () => {
    const play = vi.fn();
    startRing(play);
    expect(play).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(3_199);
    expect(play).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(1);
    expect(play).toHaveBeenCalledTimes(2);
    vi.advanceTimersByTime(28_800 - 3_200);
    expect(play).toHaveBeenCalledTimes(10);
    vi.advanceTimersByTime(60_000);
    expect(play).toHaveBeenCalledTimes(10);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("stops early when asked", () => {
    const play = vi.fn();
    const stop = startRing(play);
    vi.advanceTimersByTime(6_400);
    stop();
    vi.advanceTimersByTime(60_000);
    expect(play).toHaveBeenCalledTimes(3);
    expect(vi.getTimerCount()).toBe(0);
  });
});
