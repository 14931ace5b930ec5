// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  INTERVAL_OPTIONS,
  PRESETS,
  WEEKDAY_TOGGLES,
  presetPressed,
  scheduleHint,
  scheduleOrManual,
  scheduleText,
  switchKind,
  toggleDay,
  zoneChoices,
} from "./schedule";
import type { Schedule } from "./types";

describe("schedule wording", () => {
  it.each<[Schedule, string]>([
    [{ kind: "interval", minutes: 1440 }, "Every day"],
    [{ kind: "interval", minutes: 2880 }, "Every 2 days"],
    [{ kind: "interval", minutes: 90 }, "Every 90 minutes"],
    [{ kind: "interval", minutes: 120 }, "Every 2 hours"],
    [{ kind: "interval", minutes: 60 }, "Every hour"],
    [{ kind: "interval", minutes: 10 }, "Every 10 minutes"],
    [
      { kind: "monthly", day: 31, time: "09:00" },
      "On the 31st of each month (or its last day) at 09:00",
    ],
    [
      { kind: "monthly", day: 29, time: "07:45" },
      "On the 29th of each month (or its last day) at 07:45",
    ],
    [{ kind: "monthly", day: 28, time: "09:00" }, "On the 28th of each month at 09:00"],
    [{ kind: "monthly", day: 12, time: "09:00" }, "On the 12th of each month at 09:00"],
    [{ kind: "monthly", day: 22, time: "09:00" }, "On the 22nd of each month at 09:00"],
    [{ kind: "monthly", day: 3, time: "09:00" }, "On the 3rd of each month at 09:00"],
    [{ kind: "monthly", day: 11, time: "09:00" }, "On the 11th of each month at 09:00"],
    [{ kind: "once", at: "2026-03-01T09:00" }, "Once, on 2026-03-01 at 09:00"],
    [{ kind: "weekly", days: [0, 1, 2, 3, 4, 5, 6], time: "09:00" }, "Every day at 09:00"],
    [{ kind: "weekly", days: [5, 1, 2, 3, 4], time: "09:00" }, "Every weekday at 09:00"],
    [{ kind: "weekly", days: [6, 0], time: "10:30" }, "Every weekend day at 10:30"],
    [{ kind: "weekly", days: [0, 3], time: "09:00" }, "Every Wednesday and Sunday at 09:00"],
    [{ kind: "weekly", days: [5], time: "16:00" }, "Every Friday at 16:00"],
    [
      { kind: "weekly", days: [6, 1, 3], time: "08:15" },
      "Every Monday, Wednesday and Saturday at 08:15",
    ],
    // Monday to Saturday is neither weekdays nor every day.
    [
      { kind: "weekly", days: [1, 2, 3, 4, 5, 6], time: "09:00" },
      "Every Monday, Tuesday, Wednesday, Thursday, Friday and Saturday at 09:00",
    ],
  ])("%j reads %s", (schedule, text) => {
    expect(scheduleText(schedule)).toBe(text);
  });

  it("reads no schedule as run by hand, and the hint names the zone", () => {
    expect(scheduleOrManual(null)).toBe("When someone runs it");
    expect(scheduleHint({ kind: "interval", minutes: 30 }, "America/New_York")).toBe(
      "Every 30 minutes, America/New_York time.",
    );
  });

  it("offers the intervals without the leading Every", () => {
    expect(INTERVAL_OPTIONS.map((o) => o.label)).toEqual([
      "10 minutes",
      "15 minutes",
      "20 minutes",
      "30 minutes",
      "45 minutes",
      "hour",
      "90 minutes",
      "2 hours",
      "3 hours",
      "4 hours",
      "6 hours",
      "8 hours",
      "12 hours",
      "day",
    ]);
  });
});

describe("presets", () => {
  const pressed = (current: Schedule) =>
    PRESETS.filter((p) => presetPressed(p, current)).map((p) => p.label);

  it.each<[Schedule, string[]]>([
    [{ kind: "weekly", days: [5, 4, 3, 2, 1], time: "09:00" }, ["Weekdays at 09:00"]],
    [{ kind: "weekly", days: [0, 1, 2, 3, 4, 5, 6], time: "09:00" }, ["Every day at 09:00"]],
    [{ kind: "weekly", days: [1], time: "09:00" }, ["Mondays at 09:00"]],
    [{ kind: "weekly", days: [1], time: "09:15" }, []],
    [{ kind: "weekly", days: [5], time: "16:00" }, ["Fridays at 16:00"]],
    [{ kind: "interval", minutes: 60 }, ["Every hour"]],
    [{ kind: "interval", minutes: 30 }, ["Every 30 minutes"]],
    [{ kind: "interval", minutes: 45 }, []],
    [{ kind: "monthly", day: 1, time: "09:00" }, ["1st of the month"]],
    [{ kind: "monthly", day: 1, time: "10:00" }, []],
    [{ kind: "once", at: "2026-03-01T09:00" }, []],
  ])("%j presses %j", (current, labels) => {
    expect(pressed(current)).toEqual(labels);
  });

  it("compares intervals by kind and minutes only", () => {
    const extra = { kind: "interval", minutes: 60, note: "x" } as unknown as Schedule;
    expect(pressed(extra)).toEqual(["Every hour"]);
  });
});

describe("switching what repeats", () => {
  // 23:30 UTC on 28 February is already 1 March in Tokyo.
  const now = new Date("2026-02-28T23:30:00Z");
  const weekly: Schedule = { kind: "weekly", days: [2], time: "07:30" };
  const interval: Schedule = { kind: "interval", minutes: 15 };

  it.each<[string, Schedule, Schedule["kind"], string, Schedule]>([
    [
      "weekly to monthly keeps the time",
      weekly,
      "monthly",
      "UTC",
      { kind: "monthly", day: 1, time: "07:30" },
    ],
    ["weekly to interval", weekly, "interval", "UTC", { kind: "interval", minutes: 60 }],
    [
      "interval to weekly starts at 09:00",
      interval,
      "weekly",
      "UTC",
      { kind: "weekly", days: [1, 2, 3, 4, 5], time: "09:00" },
    ],
    [
      "interval to monthly starts at 09:00",
      interval,
      "monthly",
      "UTC",
      { kind: "monthly", day: 1, time: "09:00" },
    ],
    [
      "once to weekly keeps its time",
      { kind: "once", at: "2026-05-04T18:45" },
      "weekly",
      "UTC",
      { kind: "weekly", days: [1, 2, 3, 4, 5], time: "18:45" },
    ],
    ["to once: tomorrow at 09:00", weekly, "once", "UTC", { kind: "once", at: "2026-03-01T09:00" }],
    [
      "to once: tomorrow in the automation's zone",
      weekly,
      "once",
      "Asia/Tokyo",
      { kind: "once", at: "2026-03-02T09:00" },
    ],
  ])("%s", (_name, from, kind, zone, expected) => {
    expect(switchKind(from, kind, zone, now)).toEqual(expected);
  });

  it("keeps the schedule when the kind stays", () => {
    expect(switchKind(weekly, "weekly", "UTC", now)).toBe(weekly);
  });
});

describe("weekday toggles", () => {
  it("shows Monday to Sunday, a letter each, with full names", () => {
    expect(WEEKDAY_TOGGLES.map((t) => t.letter).join("")).toBe("MTWTFSS");
    expect(WEEKDAY_TOGGLES[0]).toEqual({ day: 1, letter: "M", label: "Monday" });
    expect(WEEKDAY_TOGGLES[6]).toEqual({ day: 0, letter: "S", label: "Sunday" });
  });

  it.each<[number[], number, number[]]>([
    [[1, 3], 0, [0, 1, 3]],
    [[1, 3], 3, [1]],
    [[5, 1], 6, [1, 5, 6]],
    // The only ticked day stays.
    [[4], 4, [4]],
  ])("%j toggling %i gives %j", (days, day, expected) => {
    const next = toggleDay({ kind: "weekly", days, time: "09:00" }, day);
    expect(next).toEqual({ kind: "weekly", days: expected, time: "09:00" });
  });
});

describe("time zones offered", () => {
  it("lists this computer's, the automation's, the platform's and UTC once each, sorted", () => {
    const choices = zoneChoices("Asia/Kolkata", "America/New_York", [
      "Europe/Berlin",
      "America/New_York",
      "UTC",
    ]);
    expect(choices).toEqual([
      { zone: "America/New_York", label: "America/New York · this computer" },
      { zone: "Asia/Kolkata", label: "Asia/Kolkata" },
      { zone: "Europe/Berlin", label: "Europe/Berlin" },
      { zone: "UTC", label: "UTC" },
    ]);
  });

  it("falls back to UTC for a computer whose zone can't be read", () => {
    expect(zoneChoices(null, "", [])).toEqual([{ zone: "UTC", label: "UTC" }]);
  });
});
