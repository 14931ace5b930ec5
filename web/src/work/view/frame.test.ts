// @vitest-environment node
import type { Todo } from "../../lib/api/types";
import { summary } from "../projects/fixtures";
import type { WorkItem } from "../todos/client";
import { newTaskAdderId, projectProgress, whoOf, whoValue } from "./frame";
import { projectsSummary, withProject } from "./projectsTable";
import { columnsOf } from "./stages";

const item = (fields: Partial<Todo>): WorkItem => ({
  task: { id: "t", title: "A task", status: "open", ...fields } as Todo,
});
const TODAY = new Date(2026, 11, 16, 10, 0);
const status = (id: string, kind: string, position: number) =>
  ({ id, name: id, kind, position, builtIn: false }) as never;

describe("the Work view's frame", () => {
  it("counts a project's top-level tasks done, leaving suggestions out", () => {
    expect(
      projectProgress([
        item({ status: "done" }),
        item({}),
        item({ parentId: "x", status: "done" }),
        item({ suggestion: "pending" }),
      ]),
    ).toEqual({ done: 1, total: 2 });
  });

  const own = columnsOf([status("s-doing", "doing", 0), status("s-todo", "todo", 1)]);
  it.each([
    ["For you", "you", "list", own, "sec:undated"],
    ["a calendar", "team", "calendar", own, "day:2026-12-16"],
    ["a board at its first to-do column", "project:p-1", "board", own, "col:s-todo"],
    ["a list at its first to-do column", "team", "list", columnsOf([]), "sec:column:todo"],
    ["a board without a to-do column", "team", "board", [own[0]!], "col:s-doing"],
  ] as const)("opens New task's adder in %s", (_, scope, view, columns, expected) => {
    expect(newTaskAdderId(scope, view, columns, TODAY)).toBe(expected);
  });

  it.each([
    [{ personId: "m-1", agentId: null }, "person:m-1"],
    [{ personId: null, agentId: "a-1" }, "agent:a-1"],
    [{ personId: null, agentId: null }, ""],
  ])("keeps who is filtered through the select", (who, value) => {
    expect(whoValue(who)).toBe(value);
    expect(whoOf(value)).toEqual(who);
  });

  it.each([
    [[], "0 projects · 0 open tasks"],
    [[summary({ openTasks: 1 })], "1 project · 1 open task"],
    [[summary({ openTasks: 2 }), summary({ id: "p-2" })], "2 projects · 2 open tasks"],
  ])("sums up the projects table", (projects, text) => {
    expect(projectsSummary(projects)).toBe(text);
  });

  it("puts a made project into the list by name, once", () => {
    const list = [summary({ id: "a", name: "alpha" }), summary({ id: "z", name: "Zulu" })];
    const made = summary({ id: "m", name: "Mango" });
    expect(withProject(list, made).map((p) => p.id)).toEqual(["a", "m", "z"]);
    expect(withProject([...list, made], made).map((p) => p.id)).toEqual(["a", "m", "z"]);
    expect(withProject(null, made).map((p) => p.id)).toEqual(["m"]);
  });
});
