// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { TodoRecord } from "../parts/model";
import {
  NO_FILTERS,
  applyFilters,
  buildSections,
  headerCounts,
  headerText,
  labelChoices,
  placeOf,
  reorderIds,
} from "./sections";

const ME = "me";
// Wednesday 16 December 2026, 14:00 local.
const NOW = new Date(2026, 11, 16, 14, 0);
const at = (d: number, h = 12, m = 0) => new Date(2026, 11, d, h, m).toISOString();

const todo = (over: Partial<TodoRecord>): TodoRecord => ({
  id: over.id ?? "t",
  title: over.title ?? "T",
  status: "open",
  ownerId: ME,
  ...over,
});
const working = { memberId: "bot", state: "working" as const };

describe("placeOf", () => {
  it.each<[string, Partial<TodoRecord>, string]>([
    ["due next week with a working agent", { dueAt: at(23), agent: working }, "agents"],
    ["due next week, no agent", { dueAt: at(23) }, "upcoming"],
    ["agent on sub-tasks, no date", { agent: { memberId: "bot", state: "subtasks" } }, "agents"],
    [
      "agent ready for review, overdue",
      { dueAt: at(10), agent: { memberId: "bot", state: "review" } },
      "needsYou",
    ],
    ["timed, earlier today", { dueAt: at(16, 9) }, "overdue"],
    ["timed, later today", { dueAt: at(16, 18) }, "today"],
    ["all-day today is not overdue yet", { dueAt: at(16, 23, 59), allDay: true }, "today"],
    ["all-day yesterday", { dueAt: at(15, 23, 59), allDay: true }, "overdue"],
    [
      "due today with a working agent stays in Today",
      { dueAt: at(16, 18), agent: working },
      "today",
    ],
    ["no date", {}, "noDate"],
    [
      "pending suggestion with a past due date",
      { suggestion: "pending", dueAt: at(10) },
      "suggested",
    ],
    ["done", { status: "done", dueAt: at(10) }, "done"],
    ["blocked on me", { stage: "blocked", blocked: { onMemberId: ME } }, "needsYou"],
    ["blocked on someone else", { stage: "blocked", blocked: { onMemberId: "x" } }, "noDate"],
    [
      "a plan someone else handed, not mine",
      { ownerId: "x", plan: { items: [] }, agent: { memberId: "b", state: "plan", handedBy: "y" } },
      "noDate",
    ],
  ])("%s", (_, over, expected) => {
    expect(placeOf(todo(over), ME, NOW)).toBe(expected);
  });
});

describe("buildSections", () => {
  it("shows non-empty sections in order, each sorted its own way", () => {
    const list = [
      todo({ id: "done-old", status: "done", completedAt: at(1) }),
      todo({ id: "done-new", status: "done", completedAt: at(5) }),
      todo({ id: "up-low", dueAt: at(20), priority: "low" }),
      todo({ id: "up-high", dueAt: at(20), priority: "high" }),
      todo({ id: "up-first", dueAt: at(18) }),
      todo({ id: "nd-none-old", createdAt: at(1) }),
      todo({ id: "nd-none-new", createdAt: at(2) }),
      todo({ id: "nd-1", position: 1 }),
      todo({ id: "nd-0", position: 0 }),
      todo({ id: "late", dueAt: at(3) }),
    ];
    const sections = buildSections(list, ME, NOW);
    expect(sections.map((s) => [s.key, s.todos.map((t) => t.id)])).toEqual([
      ["overdue", ["late"]],
      ["upcoming", ["up-first", "up-high", "up-low"]],
      ["noDate", ["nd-0", "nd-1", "nd-none-new", "nd-none-old"]],
      ["done", ["done-new", "done-old"]],
    ]);
    expect(sections[0]!.warning).toBe(true);
  });
});

describe("applyFilters", () => {
  const list = [
    todo({ id: "mine", ownerId: "x", assigneeId: ME, assigneeIds: [ME], labels: ["Home"] }),
    todo({ id: "byMe", assigneeIds: ["x"], priority: "high", labels: ["home", "Car"] }),
    todo({ id: "agent", agent: working, priority: "low" }),
    todo({ id: "plain" }),
  ];
  it.each<[string, Partial<typeof NO_FILTERS>, string[]]>([
    ["none", {}, ["mine", "byMe", "agent", "plain"]],
    ["assigned to me", { mine: true }, ["mine"]],
    ["assigned by me", { byMe: true }, ["byMe"]],
    ["with agents", { agents: true }, ["agent"]],
    ["a priority (missing means normal)", { priority: "normal" }, ["mine", "plain"]],
    ["every chosen label, any case", { labels: ["HOME", "car"] }, ["byMe"]],
    ["one label", { labels: ["home"] }, ["mine", "byMe"]],
  ])("%s", (_, f, ids) => {
    expect(applyFilters(list, { ...NO_FILTERS, ...f }, ME).map((t) => t.id)).toEqual(ids);
  });

  it("offers each label once, first spelling, sorted", () => {
    expect(labelChoices(list)).toEqual(["Car", "Home"]);
  });
});

describe("header", () => {
  it("counts open kept to-dos, the due ones and those needing the user", () => {
    const list = [
      todo({ dueAt: at(16, 18) }),
      todo({ dueAt: at(2) }),
      todo({ suggestion: "pending", dueAt: at(2) }),
      todo({ status: "done", dueAt: at(2) }),
      todo({ agent: { memberId: "b", state: "review" } }),
    ];
    const counts = headerCounts(list, ME, NOW);
    expect(counts).toEqual({ open: 3, due: 2, needs: 1 });
    expect(headerText(counts)).toBe("3 open · 2 due today or overdue · 1 needs you");
    expect(headerText({ open: 4, due: 0, needs: 2 })).toBe("4 open · 2 need you");
  });
});

describe("reorderIds", () => {
  it.each<[string, string, string, string[] | null]>([
    ["down puts it before the target", "a", "c", ["b", "a", "c", "d"]],
    ["up", "d", "b", ["a", "d", "b", "c"]],
    ["onto itself", "b", "b", null],
    ["onto the row after it changes nothing", "a", "b", null],
    ["from elsewhere", "x", "b", null],
  ])("%s", (_, moved, target, expected) => {
    expect(reorderIds(["a", "b", "c", "d"], moved, target)).toEqual(expected);
  });
});
