// @vitest-environment node
import type { Todo } from "../../lib/api/types";
import type { WorkItem } from "../todos/client";
import {
  barTitle,
  dayAdderFields,
  dayAdderId,
  layoutMonth,
  monthWeeks,
  undatedNote,
} from "./calendar";

const at = (month: number, day: number, h = 12) => new Date(2026, month, day, h).toISOString();
const item = (id: string, fields: Partial<Todo>): WorkItem => ({
  task: { id, title: id, status: "open", ...fields } as Todo,
});

describe("weeks", () => {
  it.each([
    // Sunday 1 March 2026, 31 days: six Monday weeks.
    [2026, 2, 6, "2026-02-23"],
    // Monday 1 February 2027, 28 days: exactly four.
    [2027, 1, 4, "2027-02-01"],
    // Tuesday 1 December 2026: five.
    [2026, 11, 5, "2026-11-30"],
    // Sunday 1 November 2026, 30 days: six.
    [2026, 10, 6, "2026-10-26"],
  ])("%d-%d has %d weeks from %s", (year, month, count, first) => {
    const weeks = monthWeeks(year, month);
    expect(weeks).toHaveLength(count);
    expect(weeks.every((w) => w.length === 7 && w[0]!.getDay() === 1)).toBe(true);
    expect(dayAdderId(weeks[0]![0]!)).toBe(`day:${first}`);
  });
});

describe("bars", () => {
  it("draws a task from the 30th to the 3rd in two weeks, marked as continuing", () => {
    // Friday 30 October to Tuesday 3 November 2026, in November's grid (from Monday 26 October).
    const weeks = layoutMonth([item("span", { startAt: at(9, 30), dueAt: at(10, 3) })], 2026, 10);
    const bars = weeks.flatMap((w, i) =>
      w.bars.map((b) => [i, b.column, b.days, b.fromBefore, b.intoNext]),
    );
    expect(bars).toEqual([
      [0, 4, 3, false, true],
      [1, 0, 2, true, false],
    ]);
  });

  it("draws six overlapping tasks in five lanes and notes one more", () => {
    const items = ["a", "b", "c", "d", "e", "f"].map((id) =>
      item(id, { startAt: at(11, 15), dueAt: at(11, 16) }),
    );
    const week = layoutMonth(items, 2026, 11).find((w) => w.bars.length > 0)!;
    expect(week.bars.map((b) => [b.item.task.id, b.lane])).toEqual([
      ["a", 0],
      ["b", 1],
      ["c", 2],
      ["d", 3],
      ["e", 4],
    ]);
    expect([week.lanes, week.more, week.rows]).toEqual([6, 1, 5]);
  });

  it("orders by first day, then longer first, then title, reusing a lane once it is free", () => {
    const week = layoutMonth(
      [
        item("short", { dueAt: at(11, 14) }),
        item("long", { startAt: at(11, 14), dueAt: at(11, 16) }),
        item("later", { dueAt: at(11, 17) }),
        item("Alpha", { dueAt: at(11, 14) }),
      ],
      2026,
      11,
    ).find((w) => w.bars.length > 0)!;
    expect(week.bars.map((b) => [b.item.task.id, b.lane, b.column])).toEqual([
      ["long", 0, 0],
      ["Alpha", 1, 0],
      ["short", 2, 0],
      ["later", 0, 3],
    ]);
    expect(week.rows).toBe(3);
  });

  it("leaves out undated tasks, suggestions and listed parents' sub-tasks, and never ends before the start", () => {
    const weeks = layoutMonth(
      [
        item("undated", {}),
        item("suggested", { dueAt: at(11, 8), suggestion: "pending" }),
        item("parent", { dueAt: at(11, 8) }),
        item("child", { dueAt: at(11, 8), parentId: "parent" }),
        item("backwards", { startAt: at(11, 10), dueAt: at(11, 9) }),
        item("next-month", { dueAt: new Date(2027, 0, 20).toISOString() }),
      ],
      2026,
      11,
    );
    const bars = weeks.flatMap((w) => w.bars.map((b) => [b.item.task.id, b.days]));
    expect(bars).toEqual([
      ["parent", 1],
      ["backwards", 1],
    ]);
    expect(weeks.every((w) => w.rows === 2)).toBe(true);
  });
});

describe("calendar texts", () => {
  it("counts open undated tasks in the head", () => {
    expect(undatedNote([item("a", {}), item("b", { status: "done" })])).toBe(
      "1 without a date isn't shown",
    );
    expect(undatedNote([item("a", {}), item("b", {})])).toBe("2 without a date aren't shown");
    expect(undatedNote([item("a", { dueAt: at(11, 1) })])).toBeNull();
  });

  it("adds tasks due at 23:59 of the day, all day, and titles multi-day bars", () => {
    const fields = dayAdderFields(new Date(2026, 11, 16));
    expect(new Date(fields.dueAt as string)).toEqual(new Date(2026, 11, 16, 23, 59));
    expect(fields.allDay).toBe(true);
    expect(barTitle(item("x", { startAt: at(10, 30), dueAt: at(11, 3) }).task)).toBe(
      "x, 30 Nov to 3 Dec",
    );
    expect(barTitle(item("x", { dueAt: at(11, 3) }).task)).toBeNull();
  });
});
