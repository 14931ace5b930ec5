// @vitest-environment node
import { describe, expect, it } from "vitest";
import { parseTags } from "./tags";
import { relativeDays } from "./days";

describe("tags from free text", () => {
  it.each([
    ["#Ops, On boarding, ops", ["ops", "on-boarding"]],
    ["a\nb\r\nc,,  ,", ["a", "b", "c"]],
    ["##Deep   Work\t now", ["deep-work-now"]],
    ["# spaced, #, ###", ["spaced"]],
    ["x".repeat(40), ["x".repeat(32)]],
    // Cut to 32 first, then a duplicate of the cut one is dropped.
    [`${"y".repeat(32)}a, ${"y".repeat(32)}b`, ["y".repeat(32)]],
    ["", []],
  ])("%j", (text, expected) => {
    expect(parseTags(text)).toEqual(expected);
  });

  it("keeps the first ten different tags", () => {
    const text = Array.from({ length: 14 }, (_, i) => `t${i % 12}`).join(", ");
    expect(parseTags(text)).toEqual(Array.from({ length: 10 }, (_, i) => `t${i}`));
  });
});

describe("relative days", () => {
  const now = new Date(2026, 11, 16, 12, 0);
  const at = (hours: number) => new Date(now.getTime() + hours * 3_600_000);
  it.each([
    [0, "today"],
    [11, "today"],
    [-11, "today"],
    [13, "tomorrow"],
    [24, "tomorrow"],
    [-13, "yesterday"],
    [-35, "yesterday"],
    [37, "in 2 days"],
    [24 * 90, "in 90 days"],
    [-24 * 3, "3 days ago"],
    [-24 * 400, "400 days ago"],
  ])("%i hours away is %s", (hours, expected) => {
    expect(relativeDays(at(hours), now)).toBe(expected);
  });

  it.each([null, undefined, "", "not a date"])("is empty for %j", (value) => {
    expect(relativeDays(value, now)).toBe("");
  });

  it("reads an ISO time from the server", () => {
    expect(relativeDays(at(-48).toISOString(), now)).toBe("2 days ago");
  });
});
