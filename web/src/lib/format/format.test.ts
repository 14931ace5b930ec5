// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  formatBudgetAmount,
  formatCount,
  formatDuration,
  formatMoney,
  formatResetTime,
  formatRunCost,
  formatRunDuration,
  formatUsedOfLimit,
  periodAdjective,
  periodPer,
  type Metric,
} from ".";

describe("formatMoney", () => {
  it.each([
    [null, "—"],
    [undefined, "—"],
    [Number.NaN, "—"],
    [0, "$0.00"],
    [0.0004, "<$0.001"],
    [0.001, "$0.001"],
    [0.004, "$0.004"],
    // Rounds to a cent before choosing three or two decimals.
    [0.0099996, "$0.01"],
    [0.01, "$0.01"],
    [1.005, "$1.01"],
    [12.5, "$12.50"],
    [999.99, "$999.99"],
    [999.996, "$1,000"],
    [1234.4, "$1,234"],
    [1234567.8, "$1,234,568"],
  ])("%s reads %s", (usd, text) => {
    expect(formatMoney(usd)).toBe(text);
  });
});

describe("formatCount", () => {
  it.each([
    [0, "0"],
    [999, "999"],
    [999.6, "1K"],
    [1000, "1K"],
    [1234, "1.2K"],
    [1500, "1.5K"],
    [9999, "10K"],
    [12345, "12K"],
    [999_499, "999K"],
    [999_999, "1M"],
    [1_250_000, "1.3M"],
    [42_000_000, "42M"],
    [999_999_999, "1B"],
    [2_500_000_000, "2.5B"],
    [12_340_000_000, "12.3B"],
    [Number.POSITIVE_INFINITY, "—"],
  ])("%s reads %s", (n, text) => {
    expect(formatCount(n)).toBe(text);
  });
});

describe("formatDuration", () => {
  it.each([
    [0, "0s"],
    [45, "45s"],
    [59.4, "59s"],
    [59.6, "1m"],
    [90, "2m"],
    [3569, "59m"],
    [3599, "1h"],
    [5400, "1.5h"],
    [7200, "2h"],
    [35_999, "10h"],
    [43_200, "12h"],
    [-5, "0s"],
    [null, "—"],
  ])("%s s reads %s", (seconds, text) => {
    expect(formatDuration(seconds)).toBe(text);
  });
});

describe("budget amounts", () => {
  it.each<[Metric, number, string]>([
    ["usd", 10, "$10.00"],
    ["usd", 2500, "$2,500"],
    ["runs", 1, "1 run"],
    ["runs", 20, "20 runs"],
    ["runs", 2.6, "3 runs"],
    ["minutes", 89, "89 min"],
    ["minutes", 89.6, "1.5 h"],
    ["minutes", 90, "1.5 h"],
    ["minutes", 120, "2 h"],
    ["minutes", 600, "10 h"],
  ])("%s %s reads %s", (metric, amount, text) => {
    expect(formatBudgetAmount(metric, amount)).toBe(text);
  });

  it.each<[Metric, number, number, string]>([
    ["usd", 1.2, 10, "$1.20 of $10.00"],
    ["runs", 3, 10, "3 of 10 runs"],
    ["runs", 0, 1, "0 of 1 run"],
    ["minutes", 45, 120, "0.8 of 2 h"],
    ["minutes", 60, 120, "1 of 2 h"],
    ["minutes", 45.4, 60, "45 of 60 min"],
  ])("%s: %s used of %s reads %s", (metric, used, limit, text) => {
    expect(formatUsedOfLimit(metric, used, limit)).toBe(text);
  });
});

describe("period words and reset times", () => {
  it("names each period both ways", () => {
    expect((["day", "week", "month"] as const).map(periodAdjective)).toEqual([
      "daily",
      "weekly",
      "monthly",
    ]);
    expect((["day", "week", "month"] as const).map(periodPer)).toEqual([
      "a day",
      "a week",
      "a month",
    ]);
  });

  it("writes the weekday, day and month in the locale with a 24-hour time", () => {
    const monday = new Date(2025, 11, 15, 9, 5);
    expect(formatResetTime(monday, "en-GB")).toBe("Mon 15 Dec, 09:05");
    expect(formatResetTime(monday.toISOString(), "en-US")).toBe("Mon Dec 15, 09:05");
    expect(formatResetTime(new Date(2025, 11, 15, 21, 30), "en-GB")).toBe("Mon 15 Dec, 21:30");
    expect(formatResetTime("not a time")).toBe("—");
  });
});

describe("formatRunDuration", () => {
  it.each([
    [null, "—"],
    [0, "1s"],
    [400, "1s"],
    [45_000, "45s"],
    [59_400, "59s"],
    // Rounded to the second before the unit is chosen.
    [59_600, "1m 0s"],
    [200_000, "3m 20s"],
    [3_599_000, "59m 59s"],
    [3_600_000, "1h 0m"],
    [7_500_000, "2h 5m"],
    [90_000_000, "25h 0m"],
  ])("%s ms reads %s", (ms, text) => {
    expect(formatRunDuration(ms)).toBe(text);
  });
});

describe("formatRunCost", () => {
  it.each([
    [null, "—"],
    [0, "<$0.01"],
    [0.0099, "<$0.01"],
    [0.01, "$0.01"],
    [0.125, "$0.13"],
    [1.005, "$1.01"],
    [1234.5, "$1234.50"],
  ])("%s reads %s", (usd, text) => {
    expect(formatRunCost(usd)).toBe(text);
  });
});
