// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  DAY_EMPTY,
  PART_EMPTY,
  emptyPartText,
  firstOverlap,
  openingPart,
  partOf,
  partTabs,
  timeSlots,
  type SlotsInput,
} from "./slots";
import { meeting } from "./testing";

const DAY = new Date(2026, 11, 16);
const base: SlotsInput = {
  day: DAY,
  zone: "UTC",
  chosen: null,
  now: new Date("2026-12-15T12:00:00Z"),
  length: 30,
  others: [],
};
const times = (input: Partial<SlotsInput>) => timeSlots({ ...base, ...input }).map((s) => s.time);

describe("time slots", () => {
  it("steps every half hour from 07:00 to 21:30 on a later day", () => {
    const all = times({});
    expect(all).toHaveLength(30);
    expect([all[0], all[1], all.at(-1)]).toEqual(["07:00", "07:30", "21:30"]);
  });

  it.each([
    ["between steps", "2026-12-16T10:10:00Z", "10:30"],
    ["on a step exactly", "2026-12-16T10:30:00Z", "11:00"],
    ["before the first step", "2026-12-16T05:00:00Z", "07:00"],
  ])("starts today after now (%s)", (_, now, first) => {
    expect(times({ now: new Date(now) })[0]).toBe(first);
  });

  it("reads today and now in the chosen zone", () => {
    // 23:10 UTC on the 15th is already 08:10 on the 16th in Tokyo.
    const slots = times({ zone: "Asia/Tokyo", now: new Date("2026-12-15T23:10:00Z") });
    expect(slots[0]).toBe("08:30");
    const at = timeSlots({ ...base, zone: "Asia/Tokyo" })[0]!.at;
    expect(at.toISOString()).toBe("2026-12-15T22:00:00.000Z");
  });

  it.each([
    ["between steps", "10:10", ["09:30", "10:00", "10:10", "10:30"]],
    ["before the first step", "06:45", ["06:45", "07:00", "07:30"]],
    ["after the last step", "22:40", ["21:00", "21:30", "22:40"]],
  ])("adds a chosen time %s", (_, chosen, around) => {
    const slots = times({ chosen });
    const i = slots.indexOf(around[0]!);
    expect(slots.slice(i, i + around.length)).toEqual(around);
  });

  it("leaves out a chosen time that has passed and never lists a step twice", () => {
    expect(times({ chosen: "08:10", now: new Date("2026-12-16T09:00:00Z") })).not.toContain(
      "08:10",
    );
    expect(times({ chosen: "10:00" }).filter((t) => t === "10:00")).toHaveLength(1);
  });

  it.each([
    ["an ordinary end", "10:00", 45, "10:45"],
    ["an end capped at 23:59", "23:30", 60, "23:59"],
  ])("gives the chosen slot its end: %s", (_, chosen, length, end) => {
    const slot = timeSlots({ ...base, chosen, length }).find((s) => s.chosen);
    expect(slot?.end).toBe(end);
    expect(timeSlots({ ...base, chosen, length }).filter((s) => s.end)).toHaveLength(1);
  });

  it("marks slots another upcoming meeting overlaps, by the meeting's length", () => {
    const review = meeting({ id: "mt-2", title: "Review" }); // 10:00–10:30 UTC
    const slots = timeSlots({ ...base, length: 60, others: [review] });
    const marked = slots.filter((s) => s.overlaps).map((s) => [s.time, s.overlaps]);
    expect(marked).toEqual([
      ["09:30", "Overlaps Review"],
      ["10:00", "Overlaps Review"],
    ]);
    // The meeting being edited doesn't overlap itself.
    expect(
      timeSlots({ ...base, others: [review], editingId: "mt-2" }).some((s) => s.overlaps),
    ).toBe(false);
  });
});

describe("overlaps", () => {
  const a = meeting({
    id: "a",
    title: "A",
    startsAt: "2026-12-16T10:00:00Z",
    endsAt: "2026-12-16T11:00:00Z",
  });
  const b = meeting({
    id: "b",
    title: "B",
    startsAt: "2026-12-16T09:30:00Z",
    endsAt: "2026-12-16T10:15:00Z",
  });
  it.each([
    ["ending as another starts", "2026-12-16T09:00:00Z", 30, null],
    ["starting as another ends", "2026-12-16T11:00:00Z", 30, null],
    ["inside one", "2026-12-16T10:30:00Z", 15, "A"],
    ["the earliest of two", "2026-12-16T10:00:00Z", 30, "B"],
  ])("%s", (_, start, minutes, title) => {
    expect(firstOverlap(new Date(start), minutes, [a, b])?.title ?? null).toBe(title);
  });
});

describe("parts of the day", () => {
  it.each([
    ["06:00", "morning"],
    ["11:59", "morning"],
    ["12:00", "afternoon"],
    ["16:59", "afternoon"],
    ["17:00", "evening"],
  ])("%s is in the %s", (time, part) => {
    expect(partOf(time)).toBe(part);
  });

  it("disables empty parts, opens the chosen time's and says what is left", () => {
    const evening = timeSlots({ ...base, now: new Date("2026-12-16T17:40:00Z") });
    expect(partTabs(evening).map((t) => t.disabled)).toEqual([true, true, false]);
    expect(openingPart("09:00", evening)).toBe("morning");
    expect(openingPart(null, evening)).toBe("evening");
    expect(emptyPartText(evening, "morning")).toBe(PART_EMPTY);
    expect(emptyPartText(evening, "evening")).toBeNull();
    const late = timeSlots({ ...base, now: new Date("2026-12-16T21:45:00Z") });
    expect(late).toEqual([]);
    expect(emptyPartText(late, "evening")).toBe(DAY_EMPTY);
  });
});
