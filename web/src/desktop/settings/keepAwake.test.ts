// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  keepAwakeStatus,
  nextStart,
  PRESETS,
  saveSchedule,
  scheduleId,
  scheduleRange,
  shortStatus,
  type KeepAwakeState,
  type Schedule,
} from "./keepAwake";

const weeknights: Schedule = { id: "s1", ...PRESETS[0]! };

function state(over: Partial<KeepAwakeState>): KeepAwakeState {
  return {
    settings: {
      once: null,
      schedules: [weeknights],
      whileAgents: true,
      onlyOnPower: false,
      keepDisplay: false,
    },
    active: false,
    reason: null,
    heldBackByBattery: false,
    onBattery: false,
    workingHere: 0,
    error: null,
    platform: "linux",
    ...over,
  };
}

describe("keep-awake helpers", () => {
  it("makes schedule ids from the time in base 36 and four random characters", () => {
    expect(scheduleId(1_700_000_000_000, () => 0.5)).toBe(
      `s${(1_700_000_000_000).toString(36)}iiii`,
    );
    expect(scheduleId()).toMatch(/^s[0-9a-z]+[0-9a-z]{4}$/);
  });

  it.each([
    [{ start: "22:00", end: "07:00" }, "10:00 PM – 7:00 AM next day"],
    [{ start: "00:00", end: "00:00" }, "All day"],
    [{ start: "9:00", end: "17:30" }, "9:00 AM – 5:30 PM"],
    [{ start: "late", end: "07:00" }, "late – 7:00 AM"],
  ])("reads %o as %s", (times, text) => expect(scheduleRange(times, "en-US")).toBe(text));

  it("on a Saturday noon with only Weeknights, the next start is Monday 10 PM", () => {
    const now = new Date(2026, 2, 7, 12, 0); // a Saturday
    expect(nextStart([weeknights], now)!.at).toEqual(new Date(2026, 2, 9, 22, 0));
    expect(keepAwakeStatus(state({}), now, "computer", "en-US")).toEqual({
      title: "Sleeps as usual",
      detail: "Next: Weeknights Mon at 10:00 PM.",
      tone: "off",
    });
  });

  it.each<[Partial<KeepAwakeState>, string | null]>([
    [{}, null],
    [{ active: true, reason: { kind: "once", until: null } }, "Awake"],
    [
      { active: true, reason: { kind: "once", until: new Date(2026, 2, 5, 9, 0).getTime() } },
      "Awake until tomorrow 9:00 AM",
    ],
    [
      { active: true, reason: { kind: "schedule", id: "s1", name: "Weeknights", end: "07:00" } },
      "Awake until 7:00 AM",
    ],
    [{ active: true, reason: { kind: "agents", working: 2 } }, "Awake while agents work"],
  ])("short status of %o", (over, text) => {
    expect(shortStatus(state(over), new Date(2026, 2, 4, 12, 0), "en-US")).toBe(text);
  });

  it("names a schedule saved without a name by its days, and replaces by id", () => {
    const added = saveSchedule(
      [weeknights],
      { name: "  ", days: [6, 5], start: "09:00", end: "12:00", enabled: true },
      "s2",
    );
    expect(added[1]).toEqual({
      id: "s2",
      name: "Weekends",
      days: [5, 6],
      start: "09:00",
      end: "12:00",
      enabled: true,
    });
    const edited = saveSchedule(added, { ...weeknights, name: "Nights" });
    expect(edited.map((s) => s.name)).toEqual(["Nights", "Weekends"]);
  });
});
