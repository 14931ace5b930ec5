// @vitest-environment node
import { abbreviate, axisMax, axisRange, position, shortValue, wholePercent } from "./numbers";
import { chartColor, knownTone } from "./tones";

describe("abbreviating chart numbers", () => {
  it.each([
    [0, "0"],
    [7, "7"],
    [999, "999"],
    [2.345, "2.3"],
    [0.04, "0"],
    [-0.04, "0"],
    [1000, "1k"],
    [1234, "1.2k"],
    [9_950, "10k"],
    [12_345, "12k"],
    [999_960, "1M"],
    [1_000_000, "1M"],
    [1_540_000, "1.5M"],
    [12_600_000, "13M"],
    [-1_500, "-1.5k"],
    ["2500", "2.5k"],
    ["NaN", "—"],
    [Number.NaN, "—"],
    [Number.POSITIVE_INFINITY, "—"],
    ["-Infinity", "—"],
    [null, "—"],
    [{}, "—"],
  ])("%s → %s", (value, expected) => {
    expect(abbreviate(value)).toBe(expected);
  });

  it("keeps author text that is not a number, but not spellings of NaN or Infinity", () => {
    expect(shortValue("4.2s")).toBe("4.2s");
    expect(shortValue(" nan ")).toBe("—");
    expect(shortValue("Infinity")).toBe("—");
    expect(shortValue(undefined)).toBe("—");
  });
});

describe("axis maxima", () => {
  it.each<[string, (number | null)[], unknown, number]>([
    ["rounds 1.05 × the largest up to a nice step", [95], undefined, 100],
    ["100 becomes 105 before rounding", [100], undefined, 150],
    ["steps 1.5 and 3", [1.3], undefined, 1.5],
    ["a step of 6", [55], undefined, 60],
    ["a step of 8", [74], undefined, 80],
    ["small values keep their power of ten", [0.13], undefined, 0.15],
    ["large values", [3_400_000], undefined, 4_000_000],
    ["all zero", [0, 0, 0], undefined, 1],
    ["empty", [], undefined, 1],
    ["only missing values", [null, null], undefined, 1],
    ["only negative values", [-5, -2], undefined, 1],
    ["y.max wins", [95], 500, 500],
    ["an unusable y.max is ignored", [95], "lots", 100],
    ["a zero y.max is ignored", [95], 0, 100],
  ])("%s", (_, values, yMax, expected) => {
    expect(axisMax(values, yMax)).toBe(expected);
  });

  it("gives a range that never divides by zero", () => {
    for (const y of [undefined, { min: 5, max: 5 }, { min: 50 }, { min: "x", max: "NaN" }]) {
      const range = axisRange([0, 0], y);
      expect(range.max).toBeGreaterThan(range.min);
      expect(Number.isFinite(position(0, range))).toBe(true);
    }
    expect(axisRange([10, 20], { min: 50 }).max).toBeGreaterThan(50);
  });

  it("reaches below zero for negative values", () => {
    const range = axisRange([-40, 20]);
    expect(range.min).toBe(-50);
    expect(range.max).toBe(30);
    expect(position(0, range)).toBeCloseTo(0.625);
  });
});

describe("percents", () => {
  it.each([
    [1, 3, "33%"],
    [2, 3, "67%"],
    [5, 0, "—"],
    [0, 0, "—"],
    ["NaN", 10, "—"],
    [3, null, "—"],
  ])("%s of %s is %s", (part, whole, expected) => {
    expect(wholePercent(part, whole)).toBe(expected);
  });
});

describe("chart colours", () => {
  it.each([
    [0, undefined, "var(--bk-c1)"],
    [5, undefined, "var(--bk-c6)"],
    [6, undefined, "var(--bk-c1)"],
    [2, "danger", "var(--bk-danger)"],
    [2, "x y", "var(--bk-neutral)"],
    [2, "danger) red; --x: (", "var(--bk-neutral)"],
    [2, 7, "var(--bk-neutral)"],
  ])("item %s with tone %s", (index, tone, expected) => {
    expect(chartColor(index, tone)).toBe(expected);
  });

  it("tells a missing tone from an unknown one", () => {
    expect(knownTone(undefined)).toBeUndefined();
    expect(knownTone("")).toBeUndefined();
    expect(knownTone("pm-modal-scrim")).toBe("neutral");
    expect(knownTone("merged")).toBe("merged");
  });
});
