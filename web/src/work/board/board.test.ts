// @vitest-environment node
import type { Todo } from "../../lib/api/types";
import type { WorkItem } from "../todos/client";
import { columnsOf } from "../view/stages";
import {
  addedToast,
  autoScrollStep,
  boardColumns,
  columnNameError,
  columnOptions,
  deletedToast,
  dropAction,
  edgeScroll,
  renamedTo,
  scrollShadows,
  swappedOrder,
} from "./board";

const item = (fields: Partial<Todo>): WorkItem => ({
  task: { id: "t", title: "Ship it", status: "open", ...fields } as Todo,
});
const columns = columnsOf([
  { id: "s-todo", name: "To do", kind: "todo", position: 0, builtIn: true },
  { id: "s-doing", name: "In progress", kind: "doing", position: 1, builtIn: true },
  { id: "s-blocked", name: "Blocked", kind: "blocked", position: 2, builtIn: true },
  { id: "s-legal", name: "Waiting on legal", kind: "blocked", position: 3, builtIn: false },
  { id: "s-qa", name: "QA", kind: "review", position: 4, builtIn: false },
  { id: "s-done", name: "Done", kind: "done", position: 5, builtIn: true },
]);
const column = (key: string) => columns.find((c) => c.key === key)!;

describe("cards and drops", () => {
  it("puts each card in its column, leaving out suggestions and listed parents' sub-tasks", () => {
    const cards = boardColumns(
      [
        item({ id: "a", statusId: "s-qa" }),
        item({ id: "b", parentId: "a" }),
        item({ id: "c", parentId: "gone" }),
        item({ id: "d", suggestion: "pending" }),
        item({ id: "e", status: "done" }),
      ],
      columns,
    );
    const ids = (key: string) => cards.get(key)!.map((i) => i.task.id);
    expect([ids("s-qa"), ids("s-todo"), ids("s-done"), ids("s-doing")]).toEqual([
      ["a"],
      ["c"],
      ["e"],
      [],
    ]);
  });

  it.each<[string, Partial<Todo>, string, object]>([
    ["onto its own column", { statusId: "s-doing" }, "s-doing", { kind: "none" }],
    ["onto its stage's built-in column", { stage: "doing" }, "s-doing", { kind: "none" }],
    ["an open task onto Blocked", { statusId: "s-doing" }, "s-blocked", { kind: "block" }],
    [
      "a blocked task onto a second blocked column",
      { statusId: "s-blocked", stage: "blocked" },
      "s-legal",
      { kind: "move", to: { statusId: "s-legal" } },
    ],
    ["anywhere else", { statusId: "s-todo" }, "s-qa", { kind: "move", to: { statusId: "s-qa" } }],
  ])("dropping %s", (_, fields, target, action) => {
    expect(dropAction(item(fields), column(target), columns)).toEqual(action);
  });

  it("moves by stage on the built-in board without statuses", () => {
    const plain = columnsOf(null);
    expect(
      dropAction(
        item({}),
        plain.find((c) => c.kind === "review")!,
        plain,
      ),
    ).toEqual({
      kind: "move",
      to: { stage: "review" },
    });
  });
});

describe("auto-scroll and shadows", () => {
  it.each([
    [96, 0],
    [200, 0],
    [95, 1],
    [48, 10],
    [47, 11],
    [1, 20],
    [0, 20],
    [-30, 20],
  ])("%d px from the edge scrolls %d px a frame", (distance, step) => {
    expect(autoScrollStep(distance)).toBe(step);
  });

  it("scrolls back near the start edge and forward near the end edge", () => {
    expect(edgeScroll(110, 100, 1000)).toBe(-18);
    expect(edgeScroll(920, 100, 1000)).toBe(4);
    expect(edgeScroll(500, 100, 1000)).toBe(0);
  });

  it("marks more content past 2 pixels on either side", () => {
    expect(scrollShadows(0, 1000, 600)).toEqual({ left: false, right: true });
    expect(scrollShadows(3, 1000, 600)).toEqual({ left: true, right: true });
    expect(scrollShadows(398, 1000, 600)).toEqual({ left: true, right: false });
  });
});

describe("managing columns", () => {
  it("swaps a column with its neighbour, never past either end", () => {
    expect(swappedOrder(columns, 4, 1)).toEqual([
      "s-todo",
      "s-doing",
      "s-blocked",
      "s-legal",
      "s-done",
      "s-qa",
    ]);
    expect(swappedOrder(columns, 0, -1)).toBeNull();
    expect(swappedOrder(columns, 5, 1)).toBeNull();
  });

  it("offers moves only where there is a neighbour, and deleting only custom columns", () => {
    const state = (key: string) =>
      columnOptions(column(key), columns).map((o) => [o.id, o.disabled, o.hint ?? null]);
    expect(state("s-todo")).toEqual([
      ["rename", false, null],
      ["left", true, null],
      ["right", false, null],
      ["delete", true, "Built-in columns stay"],
    ]);
    expect(state("s-legal")[3]).toEqual(["delete", false, "Its tasks go to Blocked"]);
    expect(state("s-qa")[3]).toEqual(["delete", false, "Its tasks go to In review"]);
    expect(state("s-done")[2]).toEqual(["right", true, null]);
    expect(deletedToast(column("s-legal"), columns)).toBe(
      "Deleted “Waiting on legal”. Its tasks moved to Blocked.",
    );
  });

  it.each([
    ["", "Give the column a name."],
    ["   ", "Give the column a name."],
    ["qa", "There's already a column called QA."],
    [" Done ", "There's already a column called Done."],
    ["Design", null],
  ])("a new column named %j", (name, error) => {
    expect(columnNameError(name, columns)).toBe(error);
  });

  it("renames only to a trimmed, non-empty, changed name", () => {
    expect(renamedTo("  Legal  ", "Waiting on legal")).toBe("Legal");
    expect(renamedTo("Waiting on legal ", "Waiting on legal")).toBeNull();
    expect(renamedTo("  ", "QA")).toBeNull();
    expect(addedToast("QA", "review")).toBe("Added “QA”. It counts as in review.");
  });
});
