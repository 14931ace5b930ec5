// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  filterAutomations,
  filterCounts,
  groupByRoom,
  headerText,
  roomOptions,
  rowTime,
  showsWebhook,
  sidebarMark,
  whenText,
  type ListRoom,
} from "./list";
import { makeAutomation } from "./testing";
import type { Automation } from "./types";

const ROOMS: Record<string, ListRoom> = {
  r1: { id: "r1", name: "ops", private: false },
  r2: { id: "r2", name: "Billing 10", private: true },
  r3: { id: "r3", name: "billing 9", private: false },
};
const room = (id: string) => ROOMS[id];
const failed = { id: "x", runId: "run-1", status: "failed" as const, createdAt: "" };

const list: Automation[] = [
  makeAutomation({ id: "a", roomId: "r1", createdBy: "me" }),
  makeAutomation({ id: "b", roomId: "r2", lastRun: failed }),
  makeAutomation({ id: "c", roomId: "r1", paused: true, pausedReason: "manual", createdBy: "me" }),
  makeAutomation({ id: "d", roomId: "r3", paused: true, pausedReason: "budget" }),
  makeAutomation({ id: "e", roomId: "gone", agentId: "removed" }),
];
const ctx = { viewerId: "me", agentExists: (id: string) => id !== "removed" };
const ids = (items: readonly Automation[]) => items.map((a) => a.id);

describe("the page's filters", () => {
  it("counts each tab", () => {
    expect(filterCounts(list, ctx)).toEqual({ all: 5, attention: 3, mine: 2, paused: 2 });
  });

  it.each([
    ["all", null, ["a", "b", "c", "d", "e"]],
    ["attention", null, ["b", "d", "e"]],
    ["mine", null, ["a", "c"]],
    ["paused", null, ["c", "d"]],
    ["all", "r1", ["a", "c"]],
    ["paused", "r2", []],
  ] as const)("%s in room %s leaves %j", (filter, roomId, expected) => {
    expect(ids(filterAutomations(list, filter, roomId, ctx))).toEqual(expected);
  });

  it("counts nothing as mine without a viewer", () => {
    expect(filterCounts(list, { viewerId: null }).mine).toBe(0);
  });
});

describe("rooms", () => {
  it("groups by room, rooms by name (numbers by value, unknown rooms first)", () => {
    const groups = groupByRoom(list, room);
    expect(groups.map((g) => [g.name, g.private, ids(g.automations)])).toEqual([
      ["", false, ["e"]],
      ["billing 9", false, ["d"]],
      ["Billing 10", true, ["b"]],
      ["ops", false, ["a", "c"]],
    ]);
  });

  it("offers every room, then the rooms that have automations", () => {
    expect(roomOptions(list.slice(0, 3), room).map((o) => [o.id, o.label])).toEqual([
      [null, "Every room"],
      ["r2", "Billing 10"],
      ["r1", "ops"],
    ]);
  });
});

describe("header and sidebar", () => {
  it.each<[number, number, string]>([
    [4, 0, "4 in the rooms you're in"],
    [4, 1, "4 in the rooms you're in · 1 needs a look"],
    [4, 2, "4 in the rooms you're in · 2 need a look"],
  ])("%i automations, %i needing a look", (total, needing, text) => {
    expect(headerText(total, needing)).toBe(text);
  });

  it.each([
    [0, { unread: false, title: "Automations", dot: null }],
    [1, { unread: true, title: "Automations: 1 needs a look", dot: "1 need a look" }],
    [3, { unread: true, title: "Automations: 3 need a look", dot: "3 need a look" }],
  ])("marks the sidebar entry for %i", (needing, mark) => {
    expect(sidebarMark(needing)).toEqual(mark);
  });
});

describe("a row", () => {
  it.each<[Partial<Automation>, string, boolean]>([
    [{}, "Every weekday at 09:00", false],
    [{ scheduleLabel: null }, "Every weekday at 09:00", false],
    [{ webhook: true }, "Every weekday at 09:00", true],
    [{ schedule: null, webhook: true }, "On its webhook", false],
    [{ schedule: null }, "When someone runs it", false],
  ])("%j runs %s", (over, when, plug) => {
    const a = makeAutomation(over);
    expect(whenText(a)).toBe(when);
    expect(showsWebhook(a)).toBe(plug);
  });

  const now = new Date("2026-03-02T10:00:00Z");
  it.each<[Partial<Automation>, string]>([
    [{ nextRunAt: "2026-03-03T08:00:00Z" }, "Next Tue 3 Mar, 09:00"],
    [
      { lastRun: { id: "x", runId: null, status: "completed", createdAt: "2026-03-02T08:00:00Z" } },
      "Last ran 2 hours ago",
    ],
    [{}, "Not run yet"],
  ])("%j shows %s", (over, text) => {
    expect(rowTime(makeAutomation(over), now)).toBe(text);
  });
});
