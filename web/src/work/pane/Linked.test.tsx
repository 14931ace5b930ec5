import { act, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ME, mountInWorkspace, restoreFetch } from "../../messages/actions/testWorkspace";
import type { TodoRecord } from "../todos/parts";
import { fakeTodos } from "../todos/parts/testing";
import { LinkedTasks, linkCandidates, type LinkKind } from "./Linked";

const t = (id: string, over: Partial<TodoRecord> = {}): TodoRecord => ({
  id,
  title: id,
  status: "open",
  ownerId: ME.id,
  ...over,
});

afterEach(restoreFetch);

async function mount(task: TodoRecord, others: TodoRecord[] = [], canEdit = true) {
  const store = fakeTodos([task, ...others], ME.id);
  const reload = vi.fn(async () => {});
  const onOpenTask = vi.fn();
  for (const name of ["addDependency", "removeDependency", "addRelation", "removeRelation"])
    store.api[name] = vi.fn(async () => ({ ...task, updatedAt: name }));
  await mountInWorkspace(
    <store.Provider>
      <LinkedTasks task={task} canEdit={canEdit} onOpenTask={onOpenTask} reload={reload} />
    </store.Provider>,
  );
  await act(async () => {});
  return { store, reload, onOpenTask };
}

const linked = (id: string, over: object = {}) =>
  ({ id, title: id, status: "open", ...over }) as NonNullable<TodoRecord["dependsOn"]>[number];

describe("LinkedTasks", () => {
  it.each<[LinkKind, string, string, [string, string], string | null]>([
    [
      "waits",
      "Waits on",
      "addDependency",
      ["Launch", "Budget"],
      "Linked. You'll hear when it changes.",
    ],
    [
      "blocks",
      "Blocks",
      "addDependency",
      ["Budget", "Launch"],
      "Linked. That one now waits on this.",
    ],
    ["related", "Related to", "addRelation", ["Launch", "Budget"], null],
  ])("links a task as %s", async (_, label, call, args, said) => {
    const { store, reload } = await mount(t("Launch"), [t("Budget")]);
    if (label !== "Waits on") {
      await userEvent.click(screen.getByRole("button", { name: "How it's linked" }));
      await userEvent.click(screen.getByRole("option", { name: new RegExp(`^${label}`) }));
    }
    await userEvent.click(screen.getByRole("button", { name: "Choose a task" }));
    await userEvent.click(screen.getByRole("option", { name: "Budget" }));
    expect(store.api[call]).toHaveBeenCalledWith(...args);
    expect(store.get("Launch")!.updatedAt).toBe(call);
    expect(reload).toHaveBeenCalled();
    if (said) expect(screen.getByText(said)).toBeTruthy();
    else expect(screen.queryByText(/^Linked\./)).toBeNull();
  });

  it.each<[keyof TodoRecord, string, [string, string]]>([
    ["dependsOn", "removeDependency", ["Launch", "Other"]],
    ["blocking", "removeDependency", ["Other", "Launch"]],
    ["related", "removeRelation", ["Launch", "Other"]],
  ])("removes a link in %s", async (field, call, args) => {
    const { store, reload } = await mount(t("Launch", { [field]: [linked("Other")] }));
    await userEvent.click(screen.getByRole("button", { name: "Remove the link to Other" }));
    expect(store.api[call]).toHaveBeenCalledWith(...args);
    expect(reload).toHaveBeenCalled();
  });

  it("shows each row with its stage and opens only visible tasks", async () => {
    const { onOpenTask } = await mount(
      t("Launch", {
        dependsOn: [linked("Design", { stage: "review" })],
        blocking: [linked("Party", { status: "done", visible: false })],
        related: [linked("Notes")],
      }),
    );
    for (const heading of ["Waits on", "Blocks", "Related"])
      expect(screen.getByRole("heading", { name: heading })).toBeTruthy();
    expect(screen.getAllByRole("img").map((i) => i.getAttribute("aria-label"))).toEqual([
      "In review",
      "Done",
      "To do",
    ]);
    expect(screen.queryByRole("button", { name: "Party" })).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "Design" }));
    expect(onOpenTask).toHaveBeenCalledWith("Design");
  });

  it("says why a link failed and changes nothing", async () => {
    const { store, reload } = await mount(t("Launch"), [t("Budget")]);
    store.api.addDependency = vi.fn(async () => {
      throw new Error("That would make a loop.");
    });
    await userEvent.click(screen.getByRole("button", { name: "Choose a task" }));
    await userEvent.click(screen.getByRole("option", { name: "Budget" }));
    expect(screen.getByText("That would make a loop.")).toBeTruthy();
    expect(reload).not.toHaveBeenCalled();
  });

  it.each<[string, TodoRecord, boolean]>([
    ["a reader", t("Launch"), false],
    ["a pending suggestion", t("Launch", { suggestion: "pending" }), true],
  ])("is hidden without links for %s", async (_, task, canEdit) => {
    await mount(task, [], canEdit);
    expect(screen.queryByRole("region", { name: "Linked tasks" })).toBeNull();
  });

  it("shows a reader the links without changing them", async () => {
    await mount(t("Launch", { related: [linked("Notes")] }), [], false);
    expect(screen.getByRole("button", { name: "Notes" })).toBeTruthy();
    expect(screen.queryByRole("button", { name: /Remove the link/ })).toBeNull();
    expect(screen.queryByRole("button", { name: "Choose a task" })).toBeNull();
  });
});

describe("linkCandidates", () => {
  it("leaves out itself, its parent, its sub-tasks, suggestions and linked tasks; open first", () => {
    const task = t("Launch", {
      parentId: "Parent",
      dependsOn: [linked("Waited")],
      related: [linked("Related")],
    });
    const all = [
      task,
      t("Parent"),
      t("Child", { parentId: "Launch" }),
      t("Idea", { suggestion: "pending" }),
      t("Waited"),
      t("Related"),
      t("zebra"),
      t("Apple", { status: "done" }),
      t("Banana"),
    ];
    expect(linkCandidates(task, all).map((c) => c.id)).toEqual(["Banana", "zebra", "Apple"]);
  });
});
