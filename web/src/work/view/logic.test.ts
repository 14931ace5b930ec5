import type { Todo } from "../../lib/api/types";
import { setStorageForTests } from "../../lib/prefs/storage";
import { memoryStorage } from "../../lib/prefs/testing";
import { WORK_KEY } from "../../lib/storageKeys";
import type { WorkItem } from "../todos/client";
import { dateText } from "./dates";
import { needsLabel, needsViewer } from "./needs";
import { byCompletion, byDue, byPosition, foldSubtasks, subtaskText } from "./order";
import { columnList, countsLine, forYouList, headerCounts, roomTasks } from "./sections";
import { columnOf, columnsOf, moveBody, stageOf } from "./stages";
import { readWorkState, scopeWithin, writeWorkState } from "./state";

const ME = "m-me";
// Wednesday 16 December 2026, 10:00 local time.
const NOW = new Date(2026, 11, 16, 10, 0);
const at = (day: number, h = 0, m = 0) => new Date(2026, 11, day, h, m).toISOString();

function task(fields: Partial<Todo> & { id?: string } = {}): Todo {
  return { id: "t", title: "A task", status: "open", ownerId: ME, ...fields } as Todo;
}
const item = (fields: Partial<Todo> = {}, extra: Partial<WorkItem> = {}): WorkItem => ({
  task: task(fields),
  ...extra,
});
const ids = (items: readonly WorkItem[]) => items.map((i) => i.task.id);
const status = (id: string, kind: string, position: number, builtIn = false) =>
  ({ id, name: id.toUpperCase(), kind, position, builtIn }) as never;

describe("stages and columns", () => {
  it.each<[string, Partial<Todo>, string]>([
    ["its own stage", { stage: "review", status: "done" }, "review"],
    ["done by status", { status: "done", agent: { state: "working" } }, "done"],
    ["an unknown stage is ignored", { stage: "qa", agent: { state: "blocked" } }, "blocked"],
    ["agent in review", { agent: { state: "review" } }, "review"],
    ["agent planning", { agent: { state: "plan" } }, "doing"],
    ["agent on sub-tasks", { agent: { state: "subtasks" } }, "doing"],
    ["agent failed", { agent: { state: "failed" } }, "doing"],
    ["no agent", {}, "todo"],
    ["an agent record without a state", { agent: { memberId: "a" } }, "todo"],
  ])("stage: %s", (_, fields, expected) => {
    expect(stageOf(task(fields))).toBe(expected);
  });

  it("gives a project without statuses the five stages as built-in columns", () => {
    for (const statuses of [null, []]) {
      expect(columnsOf(statuses).map((c) => [c.key, c.name, c.statusId, c.builtIn])).toEqual([
        ["todo", "To do", null, true],
        ["doing", "In progress", null, true],
        ["blocked", "Blocked", null, true],
        ["review", "In review", null, true],
        ["done", "Done", null, true],
      ]);
    }
  });

  const columns = columnsOf([
    status("s-qa", "doing", 3),
    status("s-todo", "todo", 0, true),
    status("s-doing", "doing", 1, true),
    status("s-done", "done", 4, true),
    status("s-review", "review", 2),
  ]);

  it("orders a project's statuses by position", () => {
    expect(columns.map((c) => c.key)).toEqual(["s-todo", "s-doing", "s-review", "s-qa", "s-done"]);
  });

  it.each<[string, Partial<Todo>, string | null]>([
    ["by status id", { statusId: "s-qa", stage: "doing" }, "s-qa"],
    [
      "an unknown status id: the built-in column of its stage",
      { statusId: "gone", stage: "doing" },
      "s-doing",
    ],
    ["no built-in of the kind: the first of that kind", { stage: "review" }, "s-review"],
    ["no column of the kind: the first column", { stage: "blocked" }, "s-todo"],
  ])("column %s", (_, fields, key) => {
    expect(columnOf(task(fields), columns)?.key).toBe(key);
  });

  it("moves by status id, or by stage for a column without one", () => {
    expect(moveBody(columns[3]!)).toEqual({ statusId: "s-qa" });
    expect(moveBody(columnsOf(null)[2]!)).toEqual({ stage: "blocked" });
  });
});

describe("needing the viewer", () => {
  it.each<[string, Partial<Todo>, Partial<WorkItem>, boolean, string | null]>([
    ["approve", {}, { needsYou: "approve" }, true, "Approve its run"],
    ["unblock", {}, { needsYou: "unblock" }, true, "Blocked: needs you"],
    [
      "blocked, agent blocked",
      { agent: { state: "blocked" } },
      { needsYou: "blocked" },
      true,
      "Blocked: needs you",
    ],
    [
      "blocked, agent not blocked",
      { agent: { state: "working" } },
      { needsYou: "blocked" },
      false,
      "Blocked: needs you",
    ],
    ["plan", {}, { needsYou: "plan" }, true, "Plan to approve"],
    [
      "plan escalated",
      { planning: { state: "escalated" } },
      { needsYou: "plan" },
      true,
      "Decide: no agreement",
    ],
    ["review", {}, { needsYou: "review" }, true, "Review it"],
    ["failed", {}, { needsYou: "failed" }, true, "It failed"],
    ["a done task", { status: "done" }, { needsYou: "review" }, false, "Review it"],
    ["a pending suggestion", { suggestion: "pending" }, { needsYou: "review" }, false, "Review it"],
    ["no need", {}, { needsYou: null }, false, null],
    ["a need this client doesn't know", {}, { needsYou: "dance" as never }, false, null],
  ])("%s", (_, fields, extra, needs, label) => {
    const it = item(fields, extra);
    expect(needsViewer(it)).toBe(needs);
    expect(needsLabel(it)).toBe(label);
  });
});

describe("the For you list", () => {
  const sectionOf = (fields: Partial<Todo>, extra: Partial<WorkItem> = {}) => {
    const { sections } = forYouList([item({ id: "x", ...fields }, extra)], { meId: ME, now: NOW });
    return sections.find((s) => s.items.length > 0)?.key;
  };

  it.each<[string, Partial<Todo>, Partial<WorkItem>, string]>([
    ["due today 09:00, seen at 10:00", { dueAt: at(16, 9) }, {}, "overdue"],
    ["all day today", { dueAt: at(16, 23, 59), allDay: true }, {}, "today"],
    ["due today 17:00", { dueAt: at(16, 17) }, {}, "today"],
    ["all day yesterday", { dueAt: at(15, 23, 59), allDay: true }, {}, "overdue"],
    ["due tomorrow", { dueAt: at(17, 9) }, {}, "upcoming"],
    [
      "agent at work, due tomorrow",
      { dueAt: at(17, 9), agent: { state: "working" } },
      {},
      "moving",
    ],
    ["agent on sub-tasks, overdue", { dueAt: at(1), agent: { state: "subtasks" } }, {}, "moving"],
    ["planning under way", { planning: { state: "planning" } }, {}, "moving"],
    ["handed to someone else", { assigneeIds: ["m-ana"] }, {}, "moving"],
    ["assigned to me by someone", { ownerId: "m-ana", assigneeIds: [ME] }, {}, "undated"],
    ["no date", {}, {}, "undated"],
    ["needs me, and overdue", { dueAt: at(1) }, { needsYou: "review" }, "needs"],
    ["a pending suggestion", { suggestion: "pending", dueAt: at(1) }, {}, "suggested"],
    ["blocked", { stage: "blocked", dueAt: at(1) }, {}, "blocked"],
    ["done", { status: "done", dueAt: at(1) }, {}, "done"],
  ])("%s", (_, fields, extra, key) => {
    expect(sectionOf(fields, extra)).toBe(key);
  });

  it("always shows Today and No date, with their adders, except while searching", () => {
    const list = forYouList([item({ id: "a", dueAt: at(17) })], { meId: ME, now: NOW });
    expect(list.sections.map((s) => s.key)).toEqual(["today", "upcoming", "undated"]);
    const today = list.sections[0]!;
    expect(today.adder?.label).toBe("Add a task for today");
    expect(new Date(today.adder!.fields.dueAt as string)).toEqual(new Date(2026, 11, 16, 17, 0));
    expect(list.sections[2]!.adder).toEqual({ label: "Add a task", fields: {} });
    const searching = forYouList([item({ id: "a", dueAt: at(17) })], {
      meId: ME,
      now: NOW,
      searching: true,
    });
    expect(searching.sections.map((s) => s.key)).toEqual(["upcoming"]);
  });

  it.each<[string, object, string[]]>([
    ["assigned to me", { assignedToMe: true }, ["mine-by-ana"]],
    ["assigned by me", { assignedByMe: true }, ["handed"]],
    [
      "with agents, older records' agentId too",
      { withAgents: true },
      ["agent", "planned", "older"],
    ],
    ["high priority", { priority: "high" }, ["agent"]],
    [
      "normal priority counts a task without one",
      { priority: "normal" },
      ["mine-by-ana", "handed", "planned", "plain"],
    ],
  ])("filters: %s", (_, filters, expected) => {
    const items = [
      item({ id: "mine-by-ana", ownerId: "m-ana", assigneeIds: [ME] }),
      item({ id: "handed", assigneeIds: ["m-ana"] }),
      item({ id: "agent", agent: { memberId: "a-1", state: "review" }, priority: "high" }),
      item({ id: "planned", planning: { state: "approved" } }),
      item({ id: "plain", priority: "normal" }),
      item({ id: "older", agentId: "a-2", priority: "low" }),
    ];
    const { sections } = forYouList(items, { meId: ME, now: NOW, filters });
    expect(sections.flatMap((s) => ids(s.items)).sort()).toEqual([...expected].sort());
  });
});

describe("team and project lists", () => {
  const columns = columnsOf([
    status("s-todo", "todo", 0, true),
    status("s-doing", "doing", 1, true),
    status("s-qa", "doing", 2),
    status("s-blocked", "blocked", 3, true),
    status("s-review", "review", 4, true),
    status("s-done", "done", 5, true),
  ]);
  const shape = (list: ReturnType<typeof columnList>) =>
    list.sections.map((s) => [s.key, ids(s.items), s.adder?.label ?? null]);

  it("gives two doing columns their own sections; the second adds only with items", () => {
    const without = columnList([item({ id: "a", statusId: "s-doing" })], columns);
    expect(shape(without)).toEqual([
      ["column:s-doing", ["a"], "Add to S-DOING"],
      ["column:s-todo", [], "Add a task"],
    ]);
    const withQa = columnList(
      [item({ id: "a", statusId: "s-doing" }), item({ id: "b", statusId: "s-qa" })],
      columns,
    );
    expect(shape(withQa)).toEqual([
      ["column:s-doing", ["a"], "Add to S-DOING"],
      ["column:s-qa", ["b"], "Add to S-QA"],
      ["column:s-todo", [], "Add a task"],
    ]);
    expect(withQa.sections[1]!.adder!.fields).toEqual({ statusId: "s-qa" });
  });

  it("puts needs first, kinds in order, done last, and leaves suggestions out", () => {
    const list = columnList(
      [
        item({ id: "todo" }),
        item({ id: "review", stage: "review" }),
        item({ id: "needs", stage: "review" }, { needsYou: "review" }),
        item({ id: "blocked", stage: "blocked" }),
        item({ id: "suggested", suggestion: "pending" }),
        item({ id: "done", status: "done", completedAt: at(2) }),
        item({ id: "done-later", status: "done", completedAt: at(3) }),
        item({ id: "in-done-column", statusId: "s-done" }),
      ],
      columns,
    );
    expect(shape(list)).toEqual([
      ["needs", ["needs"], null],
      ["column:s-blocked", ["blocked"], null],
      ["column:s-review", ["review"], null],
      ["column:s-todo", ["todo"], "Add a task"],
      ["done", ["done-later", "done", "in-done-column"], null],
    ]);
  });
});

describe("orders, folding and date text", () => {
  it("sorts by due, then priority, then newest made", () => {
    const items = [
      item({ id: "undated" }),
      item({ id: "late", dueAt: at(20) }),
      item({ id: "low", dueAt: at(18), priority: "low" }),
      item({ id: "high", dueAt: at(18), priority: "high" }),
      item({ id: "old", dueAt: at(18), createdAt: at(1) }),
      item({ id: "new", dueAt: at(18), createdAt: at(2) }),
      item({ id: "bad-date", dueAt: "soon" }),
    ];
    expect(ids(byDue(items))).toEqual(["high", "new", "old", "low", "late", "undated", "bad-date"]);
  });

  it("lists done items latest completed first and undated ones by position", () => {
    expect(
      ids(
        byCompletion([
          item({ id: "a", completedAt: at(1) }),
          item({ id: "b", completedAt: at(2) }),
          item({ id: "c" }),
        ]),
      ),
    ).toEqual(["b", "a", "c"]);
    expect(
      ids(
        byPosition([
          item({ id: "none-old", createdAt: at(1) }),
          item({ id: "p2", position: 2 }),
          item({ id: "none-new", createdAt: at(2) }),
          item({ id: "p1", position: 1 }),
        ]),
      ),
    ).toEqual(["p1", "p2", "none-new", "none-old"]);
  });

  it("hides a sub-task listed with its parent, and shows one listed without it", () => {
    const folded = foldSubtasks([
      item({ id: "parent" }),
      item({ id: "child", parentId: "parent", status: "done" }),
      item({ id: "child-2", parentId: "parent" }),
      item({ id: "orphan", parentId: "elsewhere" }),
    ]);
    expect(ids(folded.items)).toEqual(["parent", "orphan"]);
    expect(subtaskText(task({ id: "parent" }), folded.children)).toBe("1 of 2 sub-tasks");
    expect(
      subtaskText(task({ id: "parent", subtasks: { total: 5, done: 3 } }), folded.children),
    ).toBe("3 of 5 sub-tasks");
    expect(subtaskText(task({ id: "orphan" }), folded.children)).toBeNull();
  });

  it.each<[string, Partial<Todo>, string | null, boolean]>([
    ["start and due the same day", { startAt: at(16), dueAt: at(16, 17) }, "Today", false],
    [
      "start and due on different days",
      { startAt: at(15), dueAt: at(19, 9) },
      "Yesterday → Sat",
      false,
    ],
    ["only due, with a time", { dueAt: at(17, 9) }, "Tomorrow 9:00 AM", false],
    ["only due, all day", { dueAt: at(28, 23, 59), allDay: true }, "28 Dec", false],
    ["overdue", { dueAt: at(16, 9) }, "Today 9:00 AM", true],
    ["only start", { startAt: at(22) }, "Starts Tue", false],
    ["a week ahead is a date", { startAt: at(23) }, "Starts 23 Dec", false],
    ["neither", {}, null, false],
  ])("date text: %s", (_, fields, text, overdue) => {
    const result = dateText(task(fields), NOW, "en-US");
    expect(result?.text ?? null).toBe(text);
    if (result) expect(result.overdue).toBe(overdue);
  });

  it("counts across a daylight-saving change by calendar day", () => {
    const march = new Date(2027, 2, 13, 12, 0);
    expect(
      dateText(task({ dueAt: new Date(2027, 2, 14, 23, 30).toISOString() }), march, "en-US")?.text,
    ).toBe("Tomorrow 11:30 PM");
  });
});

describe("a room's tasks", () => {
  it("keeps the tasks made in the room, by their room or else their source's", () => {
    const { open, done } = roomTasks(
      [
        item({ id: "own", roomId: "r-1" }),
        item({ id: "from-message", source: { roomId: "r-1", messageId: "m" } }),
        item({ id: "moved", roomId: "r-2", source: { roomId: "r-1" } }),
        item({ id: "done", roomId: "r-1", status: "done" }),
        item({ id: "nowhere" }),
      ],
      "r-1",
    );
    expect([ids(open), ids(done)]).toEqual([["own", "from-message"], ["done"]]);
  });
});

describe("header counts", () => {
  it("counts needs plus approvals of runs no listed task has, and open top-level doing", () => {
    const items = [
      item({ id: "a", agent: { state: "working", run: { id: "r-1" } } }),
      item({ id: "b", agent: { state: "review" } }, { needsYou: "review" }),
      item({ id: "sub", parentId: "a", agent: { state: "working" } }),
      item({ id: "sug", suggestion: "pending", stage: "doing" }),
    ];
    const counts = headerCounts(items, 9, ["r-1", "r-2"]);
    expect(counts).toEqual({ needs: 2, inProgress: 1 });
    expect(countsLine(counts)).toBe("2 need you · 1 in progress");
    expect(countsLine(headerCounts(null, 0, ["r-1"]))).toBe("1 needs you · 0 in progress");
  });
});

describe("the stored view state", () => {
  let data: Map<string, string>;
  beforeEach(() => {
    data = new Map();
    setStorageForTests(memoryStorage(data));
  });
  afterEach(() => setStorageForTests(null));

  it.each([
    ["nothing", null],
    ["not JSON", "{oops"],
    ["a list", "[1,2]"],
    ["a string for the workspace", JSON.stringify({ w1: "team" })],
    [
      "wrong values",
      JSON.stringify({ w1: { scope: "project:", folded: "yes", views: { team: "grid" } } }),
    ],
  ])("reads %s as the defaults", (_, stored) => {
    if (stored !== null) data.set(WORK_KEY, stored);
    expect(readWorkState("w1")).toEqual({
      scope: "you",
      folded: false,
      views: { team: "list", project: "list" },
    });
  });

  it("keeps each workspace's value apart", () => {
    data.set(WORK_KEY, JSON.stringify({ w2: { scope: "team" } }));
    const state = {
      scope: "project:p1",
      folded: true,
      views: { team: "board", project: "calendar" },
    } as const;
    writeWorkState("w1", state);
    expect(readWorkState("w1")).toEqual(state);
    expect(readWorkState("w2").scope).toBe("team");
  });

  it("falls back to For you from a project the viewer left, once the list is known", () => {
    expect(scopeWithin("project:p1", null)).toBe("project:p1");
    expect(scopeWithin("project:p1", ["p1"])).toBe("project:p1");
    expect(scopeWithin("project:p1", ["p2"])).toBe("you");
    expect(scopeWithin("team", [])).toBe("team");
  });
});
