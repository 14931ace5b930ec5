// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { TodoRecord } from "../parts/model";
import { REPEAT_NEEDS_DUE, chooseRepeat, ownership, reloadKey, toggleWeekday } from "./logic";

const base: TodoRecord = { id: "t", title: "T", status: "open", ownerId: "me" };
// Thursday 17 December 2026.
const THURSDAY = new Date(2026, 11, 17, 10).toISOString();

describe("chooseRepeat", () => {
  it.each<[string, Partial<TodoRecord>, Parameters<typeof chooseRepeat>[1], unknown]>([
    [
      "weekly starts on the due day",
      { dueAt: THURSDAY },
      "weekly",
      { recurrence: { freq: "weekly", weekdays: [4] } },
    ],
    [
      "weekly keeps days already chosen",
      { dueAt: THURSDAY, recurrence: { freq: "weekly", weekdays: [1, 3] } },
      "weekly",
      { recurrence: { freq: "weekly", weekdays: [1, 3] } },
    ],
    ["daily", { dueAt: THURSDAY }, "daily", { recurrence: { freq: "daily" } }],
    ["no due date: nothing changes", {}, "daily", { error: REPEAT_NEEDS_DUE }],
    ["no due date, weekly: likewise", {}, "weekly", { error: REPEAT_NEEDS_DUE }],
    ["stopping needs no date", {}, "none", { recurrence: null }],
  ])("%s", (_, over, choice, expected) => {
    expect(chooseRepeat({ ...base, ...over }, choice)).toEqual(expected);
  });
});

describe("toggleWeekday", () => {
  it.each<[number[], number, number[]]>([
    [[4], 4, [4]],
    [[3, 4], 4, [3]],
    [[4], 1, [1, 4]],
    [[0, 6], 3, [0, 3, 6]],
  ])("%j with %i gives %j", (days, day, expected) => {
    expect(toggleWeekday(days, day)).toEqual(expected);
  });
});

describe("ownership", () => {
  const name = (id: string) => ({ ana: "Ana", bo: "Bo" })[id] ?? "?";
  it.each<[Partial<TodoRecord>, string]>([
    [{}, "Yours"],
    [{ assigneeIds: ["bo"] }, "Yours · assigned to Bo"],
    [{ assigneeId: "me" }, "Yours"],
    [{ ownerId: "ana", assigneeIds: ["me"] }, "Assigned to you by Ana"],
  ])("%j", (over, expected) => {
    expect(ownership({ ...base, ...over }, "me", name)).toBe(expected);
  });
});

describe("reloadKey", () => {
  it("changes with what the detail depends on, not with the title", () => {
    const t: TodoRecord = {
      ...base,
      updatedAt: "1",
      agent: { memberId: "a", state: "working", run: { status: "running", permissions: [] } },
    };
    const key = reloadKey(t);
    expect(reloadKey({ ...t, title: "Other" })).toBe(key);
    for (const changed of [
      { ...t, updatedAt: "2" },
      { ...t, agent: { ...t.agent!, state: "review" as const } },
      { ...t, agent: { ...t.agent!, run: { status: "running", permissions: [{}] } } },
      { ...t, subtasks: { total: 2, done: 1 } },
    ])
      expect(reloadKey(changed)).not.toBe(key);
  });
});
