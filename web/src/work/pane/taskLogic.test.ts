// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  chipName,
  longNotes,
  needsYouText,
  offersHandOff,
  planningNote,
  rightsOf,
  spanDays,
  taskReloadKey,
  visibilityText,
  type TaskRecord,
} from "./taskLogic";

const ME = "me";
const task = (over: Partial<TaskRecord> = {}): TaskRecord => ({
  id: "t1",
  title: "Ship it",
  status: "open",
  ownerId: "owner",
  ...over,
});

describe("who may do what", () => {
  it.each([
    [
      "owner",
      task({ ownerId: ME }),
      { edit: true, owner: true, assignee: false, people: true, more: true },
    ],
    [
      "assignee",
      task({ assigneeIds: [ME] }),
      { edit: true, owner: false, assignee: true, people: false, more: true },
    ],
    [
      "older record's assignee",
      task({ assigneeId: ME }),
      { edit: true, owner: false, assignee: true, people: false, more: true },
    ],
    [
      "project member who may edit",
      task(),
      { edit: true, owner: false, assignee: false, people: true, more: false },
    ],
    [
      "reader",
      task({ canEdit: false }),
      { edit: false, owner: false, assignee: false, people: false, more: false },
    ],
    [
      "owner of a task marked read-only",
      task({ ownerId: ME, canEdit: false }),
      { edit: false, owner: true, assignee: false, people: true, more: true },
    ],
  ])("%s", (_who, t, rights) => {
    expect(rightsOf(t, ME)).toEqual(rights);
  });
});

describe("needsYouText", () => {
  it.each([
    [
      task({ planning: { state: "escalated" }, agent: { memberId: "a", state: "review" } }),
      "Decide: no agreement",
    ],
    [task({ planning: { state: "proposed" } }), "Plan to approve"],
    [task({ agent: { memberId: "a", state: "plan" } }), "Plan to approve"],
    [task({ agent: { memberId: "a", state: "review" } }), "Review it"],
    [task({ agent: { memberId: "a", state: "failed" } }), "It failed"],
    [task({ stage: "blocked" }), "Blocked: needs you"],
    [task({ agent: { memberId: "a", state: "blocked" } }), "Needs you"],
  ])("%#: %s", (t, text) => {
    expect(needsYouText(t)).toBe(text);
  });
});

describe("taskReloadKey", () => {
  const base = task({
    updatedAt: "1",
    planning: { state: "planning", round: 1, agreedBy: [], steps: [{ title: "a", done: false }] },
  });
  it.each<[string, Partial<TaskRecord>]>([
    ["updated time", { updatedAt: "2" }],
    ["stage", { stage: "doing" }],
    ["agent state", { agent: { memberId: "a", state: "working" } }],
    [
      "pending permissions",
      { agent: { memberId: "a", state: "working", run: { permissions: [1] } } },
    ],
    ["sub-task counts", { subtasks: { total: 2, done: 1 } }],
    ["round", { planning: { ...base.planning, round: 2 } }],
    ["turn", { planning: { ...base.planning, turnAgentId: "b" } }],
    ["agreeing planners", { planning: { ...base.planning, agreedBy: ["a"] } }],
    ["done plan steps", { planning: { ...base.planning, steps: [{ title: "a", done: true }] } }],
  ])("changes with the %s", (_what, change) => {
    expect(taskReloadKey({ ...base, ...change })).not.toBe(taskReloadKey(base));
  });

  it("stays with the title, and is empty without a copy", () => {
    expect(taskReloadKey({ ...base, title: "Other" })).toBe(taskReloadKey(base));
    expect(taskReloadKey(undefined)).toBe("");
  });
});

describe("offersHandOff", () => {
  it.each<[string, Partial<TaskRecord>, boolean]>([
    ["an open, editable task", {}, true],
    ["a done task", { status: "done" }, false],
    ["a task the viewer can't edit", { canEdit: false }, false],
    ["a task with an agent", { agent: { memberId: "a", state: "working" } }, false],
    ["planning under way", { planning: { state: "escalated" } }, false],
    ["an approved plan", { planning: { state: "approved" } }, false],
    ["a pending suggestion", { suggestion: "pending" }, false],
  ])("%s: %s", (_what, over, offered) => {
    expect(offersHandOff(task(over))).toBe(offered);
  });

  it("says what the wide side shows while planning", () => {
    expect(planningNote("proposed")).toBe(
      "A plan is waiting for approval. Whoever is chosen carries it out once it's approved.",
    );
    expect(planningNote("planning")).toMatch(/^Agents are working out a plan\./);
  });
});

describe("spanDays", () => {
  it.each<[Date | null, Date | null, number | null]>([
    [new Date(2026, 0, 5, 9), new Date(2026, 0, 7, 8), 3],
    [new Date(2026, 0, 5, 23, 30), new Date(2026, 0, 6, 0, 30), 2],
    [new Date(2026, 0, 5, 9), new Date(2026, 0, 5, 18), null],
    // Across the spring clock change, still whole days.
    [new Date(2026, 2, 28), new Date(2026, 2, 30), 3],
    [null, new Date(2026, 0, 5), null],
  ])("%s → %s: %s", (start, due, days) => {
    expect(spanDays(start, due)).toBe(days);
  });
});

describe("phrases", () => {
  const first = (id: string) => ({ ana: "Ana", bo: "Bo" })[id] ?? "someone";

  it.each<[Partial<TaskRecord>, string, string, boolean]>([
    [{ visibility: "project" }, "bo", "Everyone in Atlas", false],
    [{ visibility: "private", ownerId: ME }, ME, "Only you", true],
    [
      { visibility: "private", ownerId: ME, assigneeIds: [ME, "ana", "bo"] },
      ME,
      "Only you and Ana, Bo",
      true,
    ],
    [{ visibility: "private", ownerId: "ana" }, "bo", "Only Ana and whoever does it", true],
  ])("visibility %#", (over, viewer, text, locked) => {
    expect(visibilityText(task(over), viewer, "Atlas", first)).toEqual({ text, locked });
  });

  it("names chips by first name, 'You', or the fallback", () => {
    const name = (id: string) => ({ ana: "Ana María Ruiz", blank: "  " })[id];
    expect(chipName(ME, ME, name, "Someone")).toBe("You");
    expect(chipName("ana", ME, name, "Someone")).toBe("Ana");
    expect(chipName("blank", ME, name, "Someone")).toBe("Someone");
    expect(chipName(null, ME, name, "Its owner")).toBe("Its owner");
  });

  it("counts notes as long by their plain text, not their marks", () => {
    expect(longNotes("a".repeat(320))).toBe(false);
    expect(longNotes("a".repeat(321))).toBe(true);
    expect(longNotes(`**${"a".repeat(318)}**`)).toBe(false);
  });
});
