// @vitest-environment node
import { describe, expect, it } from "vitest";
import { canScheduleAt, customDefault, scheduleBounds } from "./schedule";

const at = (y: number, mo: number, d: number, h: number, mi: number) =>
  new Date(y, mo - 1, d, h, mi);

describe("custom schedule time", () => {
  it.each([
    ["06:30", at(2026, 10, 14, 6, 30), at(2026, 10, 14, 9, 0)],
    ["07:10", at(2026, 10, 14, 7, 10), at(2026, 10, 14, 8, 0)],
    ["10:00 on the hour", at(2026, 10, 14, 10, 0), at(2026, 10, 14, 11, 0)],
    ["20:59", at(2026, 10, 14, 20, 59), at(2026, 10, 14, 21, 0)],
    ["21:30 (the next hour is after 21:59)", at(2026, 10, 14, 21, 30), at(2026, 10, 15, 9, 0)],
    ["22:30", at(2026, 10, 14, 22, 30), at(2026, 10, 15, 9, 0)],
    ["23:30", at(2026, 10, 14, 23, 30), at(2026, 10, 15, 9, 0)],
    ["23:30 on the last day of the year", at(2026, 12, 31, 23, 30), at(2027, 1, 1, 9, 0)],
  ])("opened at %s", (_, now, expected) => {
    expect(customDefault(now)).toEqual(expected);
  });

  it("allows from a minute from now to 23:59 the day before the same date next year", () => {
    const now = at(2026, 10, 14, 10, 0);
    const { min, max } = scheduleBounds(now);
    expect(min).toEqual(at(2026, 10, 14, 10, 1));
    expect(max).toEqual(at(2027, 10, 13, 23, 59));
    expect(canScheduleAt(max, now)).toBe(true);
    expect(canScheduleAt(new Date(max.getTime() + 60_000), now)).toBe(false);
    expect(canScheduleAt(now, now)).toBe(false);
  });

  it("ends the range on 28 February when opened on 29 February", () => {
    expect(scheduleBounds(at(2028, 2, 29, 12, 0)).max).toEqual(at(2029, 2, 28, 23, 59));
  });
});
