// @vitest-environment node
import { clampCustom, parseIsoDay, presetRange, rangeLength, type RangePreset } from "./range";

describe("presets", () => {
  it.each<[RangePreset, Date, string, string]>([
    ["7d", new Date(2025, 2, 4, 18, 30), "2025-02-26", "2025-03-04"],
    ["30d", new Date(2025, 2, 4), "2025-02-03", "2025-03-04"],
    ["month", new Date(2025, 2, 4), "2025-03-01", "2025-03-04"],
    ["month", new Date(2025, 2, 1), "2025-03-01", "2025-03-01"],
    // The previous month, across a year and in a leap year.
    ["last-month", new Date(2025, 0, 15), "2024-12-01", "2024-12-31"],
    ["last-month", new Date(2024, 2, 31), "2024-02-01", "2024-02-29"],
  ])("%s on %s runs %s to %s", (preset, today, from, to) => {
    expect(presetRange(preset, today)).toEqual({ from, to });
  });

  it("counts both ends of a range", () => {
    expect(rangeLength(presetRange("7d", new Date(2025, 2, 4)))).toBe(7);
    expect(rangeLength(presetRange("30d", new Date(2025, 2, 30)))).toBe(30);
    expect(rangeLength({ from: "2025-03-04", to: "2025-03-04" })).toBe(1);
  });
});

describe("custom dates", () => {
  const today = new Date(2025, 2, 4);
  it.each([
    ["kept when in order", "2025-02-01", "2025-02-10", "2025-02-01", "2025-02-10"],
    ["never past today", "2025-02-01", "2025-04-01", "2025-02-01", "2025-03-04"],
    ["from never after to", "2025-03-01", "2025-02-10", "2025-02-10", "2025-02-10"],
    ["both in the future", "2025-05-01", "2025-06-01", "2025-03-04", "2025-03-04"],
  ])("%s", (_, from, to, wantFrom, wantTo) => {
    expect(clampCustom({ from, to }, today)).toEqual({ from: wantFrom, to: wantTo });
    expect(presetRange("custom", today, { from, to })).toEqual({ from: wantFrom, to: wantTo });
  });
});

it("reads only real days", () => {
  expect(parseIsoDay("2025-02-28")?.getDate()).toBe(28);
  expect(parseIsoDay("2025-02-30")).toBeNull();
  expect(parseIsoDay("2025-2-3")).toBeNull();
});
