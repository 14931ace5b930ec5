import { act, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { member } from "../../lib/live/testing";
import { ME, OTHER, mountInWorkspace, restoreFetch } from "../../messages/actions/testWorkspace";
import type { Todo } from "../../lib/api/types";
import type { TodoRecord } from "../todos/parts";
import { fakeTodos } from "../todos/parts/testing";
import { deferred } from "../todos/store/testing";
import { Subtasks } from "./Subtasks";

const SCOUT = member({ id: "a-scout", kind: "agent", handle: "scout", displayName: "Scout" });
const PARENT: TodoRecord = { id: "t1", title: "Launch", status: "open", ownerId: ME.id };
const sub = (id: string, over: Partial<TodoRecord> = {}): TodoRecord => ({
  id,
  title: id,
  status: "open",
  ownerId: ME.id,
  parentId: PARENT.id,
  ...over,
});

afterEach(restoreFetch);

async function mount(
  subtasks: TodoRecord[],
  { task = PARENT, canEdit = true }: { task?: TodoRecord; canEdit?: boolean } = {},
) {
  const store = fakeTodos([task, ...subtasks], ME.id);
  const reload = vi.fn(async () => {});
  const onOpenTask = vi.fn();
  await mountInWorkspace(
    <store.Provider>
      <Subtasks
        task={task}
        subtasks={subtasks}
        canEdit={canEdit}
        reload={reload}
        onOpenTask={onOpenTask}
      />
    </store.Provider>,
    { members: [ME, OTHER, SCOUT] },
  );
  await act(async () => {});
  return { store, reload, onOpenTask };
}

const field = () =>
  screen.getByRole("textbox", { name: "Add a sub-task, then press Enter" }) as HTMLInputElement;

describe("Subtasks", () => {
  it("counts, toggles and opens the sub-tasks", async () => {
    const { store, reload, onOpenTask } = await mount([
      sub("Design", { status: "done" }),
      sub("Build", { agent: { memberId: SCOUT.id, state: "working" } }),
      sub("Locked", { canEdit: false }),
    ]);
    expect(screen.getByRole("heading").textContent).toBe("Sub-tasks · 1 of 3 done");
    expect(screen.getByText(/✦ Scout · /)).toBeTruthy();
    expect(
      (screen.getByRole("checkbox", { name: "Mark done: Locked" }) as HTMLButtonElement).disabled,
    ).toBe(true);

    await userEvent.click(screen.getByRole("checkbox", { name: "Reopen: Design" }));
    expect(store.api.update).toHaveBeenCalledWith("Design", { status: "open" });
    await userEvent.click(screen.getByRole("checkbox", { name: "Mark done: Build" }));
    expect(store.api.update).toHaveBeenCalledWith("Build", { status: "done" });
    expect(reload).toHaveBeenCalledTimes(2);

    await userEvent.click(screen.getByRole("button", { name: "Build" }));
    expect(onOpenTask).toHaveBeenCalledWith("Build");
  });

  it("adds a sub-task on Enter and keeps the focus in the field", async () => {
    const { store, reload } = await mount([]);
    await userEvent.type(field(), "  Write the notes {Enter}");
    expect(store.api.create).toHaveBeenCalledWith({ title: "Write the notes", parentId: "t1" });
    expect(reload).toHaveBeenCalled();
    expect(field().value).toBe("");
    expect(document.activeElement).toBe(field());
  });

  it("gives the text back when adding fails", async () => {
    const { store, reload } = await mount([]);
    const answer = deferred<Todo>();
    store.api.create = vi.fn(() => answer.promise);
    await userEvent.type(field(), "Write the notes{Enter}");
    await act(async () => answer.reject(new Error("Too many sub-tasks.")));
    expect(screen.getByText("Too many sub-tasks.")).toBeTruthy();
    expect(field().value).toBe("Write the notes");
    expect(document.activeElement).toBe(field());
    expect(reload).not.toHaveBeenCalled();
  });

  it("shows a person's sub-task with at most three avatars", async () => {
    await mount([sub("Many", { assigneeIds: [ME.id, OTHER.id, "m-3", "m-4"] })]);
    const row = screen.getByRole("button", { name: "Many" }).closest("li")!;
    expect(row.querySelectorAll(".tp-subs__people > *")).toHaveLength(3);
  });

  it.each<[string, TodoRecord, boolean]>([
    ["a sub-task itself", { ...PARENT, parentId: "t0" }, true],
    ["a done task without sub-tasks", { ...PARENT, status: "done" }, true],
    ["a task the viewer can't edit, without sub-tasks", PARENT, false],
  ])("shows nothing for %s", async (_, task, canEdit) => {
    await mount([], { task, canEdit });
    expect(screen.queryByRole("region", { name: "Sub-tasks" })).toBeNull();
  });

  it("shows a reader the sub-tasks without the add field", async () => {
    await mount([sub("Design")], { canEdit: false });
    expect(screen.getByRole("region", { name: "Sub-tasks" })).toBeTruthy();
    expect(screen.queryByRole("textbox")).toBeNull();
  });
});
