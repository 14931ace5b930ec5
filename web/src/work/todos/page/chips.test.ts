// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { TodoRecord } from "../parts/model";
import { rowChips, type ChipNames } from "./chips";

const NOW = new Date(2026, 11, 16, 14, 0);
const NAMES: ChipNames = {
  me: "me",
  name: (id) => ({ ana: "Ana Lima", bo: "Bo Berg", bot: "Robo" })[id ?? ""] ?? "Someone",
  firstName: (id) => ({ ana: "Ana", bo: "Bo" })[id ?? ""] ?? "Someone",
};
const base: TodoRecord = { id: "t", title: "T", status: "open", ownerId: "me" };
const chips = (over: Partial<TodoRecord>) => rowChips({ ...base, ...over }, NAMES, NOW);
const link = (id: string, status: "open" | "done", doerId: string) => ({
  id,
  title: id,
  status,
  doerId,
});

describe("rowChips", () => {
  it("lists every chip in order", () => {
    const all = chips({
      priority: "high",
      dueAt: new Date(2026, 11, 16, 9).toISOString(),
      recurrence: { freq: "weekly", weekdays: [1, 2, 3, 4, 5] },
      remindAt: new Date(2026, 11, 17, 9).toISOString(),
      labels: ["home"],
      assigneeIds: ["ana"],
      subtasks: { total: 3, done: 1 },
      dependsOn: [link("a", "open", "ana"), link("b", "done", "ana"), link("c", "open", "bo")],
      source: { messageId: "m", excerpt: "see this" },
      suggestedBy: "bot",
    });
    expect(all.map((c) => [c.text, c.title ?? null, c.tone ?? null])).toEqual([
      ["High", null, "high"],
      ["Today 9:00 AM", null, "late"],
      ["", "Every weekday", null],
      ["", "Reminder Tomorrow 9:00 AM", null],
      ["home", null, null],
      ["→ Ana Lima", null, null],
      ["1/3", null, null],
      ["Waits on 2", "a, c", null],
      ["", "From a message: see this", null],
      ["Suggested by Robo", null, null],
    ]);
  });

  it.each<[string, Partial<TodoRecord>, string[]]>([
    ["assigned to me by someone", { ownerId: "ana", assigneeId: "me" }, ["from Ana Lima"]],
    [
      "due later today is gold, not late",
      { dueAt: new Date(2026, 11, 16, 18).toISOString() },
      ["Today 6:00 PM:today"],
    ],
    [
      "all-day today is not late",
      { dueAt: new Date(2026, 11, 16, 23, 59).toISOString(), allDay: true },
      ["Today:today"],
    ],
    [
      "one person waits on mine",
      { blocking: [link("x", "open", "bo"), link("y", "open", "me"), link("z", "done", "ana")] },
      ["Bo waits on this"],
    ],
    [
      "several wait",
      { blocking: [link("x", "open", "bo"), link("y", "open", "ana")] },
      ["2 wait on this"],
    ],
    [
      "nobody's wait shows on someone else's to-do",
      { assigneeIds: ["ana"], blocking: [link("x", "open", "bo")] },
      ["→ Ana Lima"],
    ],
    ["nor on a done one", { status: "done", blocking: [link("x", "open", "bo")] }, []],
    [
      "a deleted source",
      { source: { messageId: "m", deleted: true } },
      ["From a message that was deleted"],
    ],
    ["low priority", { priority: "low" }, ["Low"]],
  ])("%s", (_, over, expected) => {
    const shown = chips(over).map(
      (c) => (c.text || c.title) + (c.tone && c.key === "due" ? `:${c.tone}` : ""),
    );
    expect(shown).toEqual(expected);
  });
});
