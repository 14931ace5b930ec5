// @vitest-environment node
import type { Todo } from "../../lib/api/types";
import type { WorkItem } from "../todos/client";
import { metaParts, needsText, rowTitle, type MetaNames } from "./rowMeta";

const ME = "m-me";
// Wednesday 16 December 2026, 10:00 local time.
const NOW = new Date(2026, 11, 16, 10, 0);
const at = (day: number, h = 0, m = 0) => new Date(2026, 11, day, h, m).toISOString();

const PEOPLE: Record<string, string> = {
  "m-me": "Nelka Dev",
  "m-tom": "Tomás Ruiz",
  "m-ana": "Ana Lind",
  "m-bo": "Bo Kim",
  "a-scout": "Scout",
  "a-owl": "Owl",
  "a-fox": "Fox",
};
const names: MetaNames = {
  meId: ME,
  first: (id) => (PEOPLE[id] ?? "Someone").split(" ")[0]!,
  name: (id) => PEOPLE[id] ?? "Someone",
  room: (id) => (id === "r-1" ? "general" : null),
};

const item = (fields: Partial<Todo>, extra: Partial<WorkItem> = {}): WorkItem => ({
  task: { id: "t", title: "Ship it", status: "open", ownerId: ME, ...fields } as Todo,
  ...extra,
});
const texts = (it: WorkItem, projectId: string | null = null) =>
  metaParts(it, { names, now: NOW, projectId }).map((p) => p.text);

describe("the task row's meta line", () => {
  it("says everything in its order", () => {
    const full = item(
      {
        ref: "ATL-7",
        projectId: "p-1",
        visibility: "private",
        assigneeIds: ["m-tom"],
        agent: { memberId: "a-scout", state: "blocked" },
        blocked: { needs: "The staging password" },
        dependsOn: [
          { id: "d1", status: "open" },
          { id: "d2", status: "done" },
          { id: "d3", status: "open" },
        ],
        dueAt: at(17, 23, 59),
        allDay: true,
        recurrence: { freq: "weekly" },
        priority: "high",
        source: { roomId: "r-1", messageId: "msg-1" },
        subtasks: { total: 4, done: 1 },
        labels: ["web", "urgent"],
      },
      { projectName: "Atlas" },
    );
    expect(texts(full)).toEqual([
      "ATL-7",
      "Atlas",
      " Private",
      "Tomás",
      "Scout blocked",
      "Needs: The staging password",
      " Waits on 2",
      "Tomorrow",
      "Every week",
      " High",
      "#general",
      "1 of 4 sub-tasks",
      "web",
      "urgent",
    ]);
    // The project's own view doesn't repeat its name.
    expect(texts(full, "p-1")).not.toContain("Atlas");
  });

  it.each<[string, Partial<Todo>, string | null]>([
    [
      "assigned to me by someone, with others",
      { ownerId: "m-tom", assigneeIds: [ME, "m-ana", "m-bo"] },
      "from Tomás, with Ana, Bo",
    ],
    ["assigned to me by someone alone", { ownerId: "m-tom", assigneeIds: [ME] }, "from Tomás"],
    ["my task for others", { assigneeIds: ["m-ana", "m-bo"] }, "Ana, Bo"],
    ["someone's task with nobody assigned", { ownerId: "m-tom" }, "Tomás"],
    ["my own task", {}, null],
    ["my own task assigned to me", { assigneeIds: [ME] }, null],
  ])("people: %s", (_, fields, expected) => {
    const people = metaParts(item(fields), { names, now: NOW, projectId: null }).find(
      (p) => p.key === "people",
    );
    expect(people?.text ?? null).toBe(expected);
  });

  it.each<[string, Record<string, unknown>, string]>([
    [
      "two planners at work",
      { state: "planning", agentIds: ["a-owl", "a-fox"], round: 2, roundsLimit: 4 },
      "Owl and Fox planning, round 2 of 4",
    ],
    [
      "three planners agreed",
      { state: "proposed", agentIds: ["a-owl", "a-fox", "a-scout"] },
      "3 agents plan to approve",
    ],
    [
      "a planner that couldn't agree",
      { state: "escalated", agentIds: ["a-owl"] },
      "Owl couldn't agree",
    ],
  ])("planning: %s", (_, planning, expected) => {
    expect(texts(item({ planning }))).toContain(expected);
  });

  it("leaves out planning that has ended", () => {
    expect(texts(item({ planning: { state: "approved", agentIds: ["a-owl"] } }))).toEqual([]);
  });

  it.each([
    ["x".repeat(46), "x".repeat(46)],
    ["x".repeat(47), `${"x".repeat(44)}…`],
  ])("cuts a need only when it is longer than 46 characters", (needs, expected) => {
    expect(needsText(needs)).toBe(expected);
  });

  it("marks an overdue date, says where an unknown room's task came from, and a suggestion", () => {
    const parts = metaParts(
      item({
        dueAt: at(16, 9),
        source: { roomId: "r-secret" },
        suggestion: "pending",
        suggestedBy: "a-scout",
        agent: { memberId: "a-scout", state: "none" },
      }),
      { names, now: NOW, projectId: null },
    );
    expect(parts.find((p) => p.key === "date")).toMatchObject({ tone: "danger" });
    expect(parts.map((p) => p.text)).toEqual([
      expect.stringMatching(/^Today /),
      "a message",
      "Suggested by ✦ Scout",
    ]);
  });

  it("shows the listed sub-tasks when the server gives no count", () => {
    const parts = metaParts(item({ id: "parent" }), {
      names,
      now: NOW,
      projectId: null,
      children: new Map([["parent", { done: 2, total: 3 }]]),
    });
    expect(parts.map((p) => p.text)).toEqual(["2 of 3 sub-tasks"]);
  });
});

describe("the task row's title", () => {
  it.each<[string, WorkItem, string | null, string]>([
    ["a plain task", item({}), null, "Ship it"],
    [
      "an approval of a run",
      item({ agent: { memberId: "a-scout" } }, { needsYou: "approve" }),
      "m-tom",
      "Tomás Ruiz asks Scout: Ship it",
    ],
    [
      "an approval with nobody known",
      item({}, { needsYou: "approve" }),
      null,
      "Someone asks your agent: Ship it",
    ],
  ])("%s", (_, it, requester, expected) => {
    expect(rowTitle(it, names, requester)).toBe(expected);
  });
});
