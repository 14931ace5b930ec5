import { act, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ME, OTHER, mountInWorkspace, restoreFetch } from "../../../messages/actions/testWorkspace";
import type { TodoDetail, TodoRecord } from "../parts/model";
import { fakeTodos } from "../parts/testing";
import { TodoPane } from "./TodoPane";

const NOW = new Date(2026, 11, 16, 14, 0);
const now = () => NOW;
// Thursday 17 December 2026.
const THURSDAY = new Date(2026, 11, 17, 10).toISOString();
const todo = (over: Partial<TodoRecord> = {}): TodoRecord => ({
  id: "t1",
  title: "Write the report",
  status: "open",
  ownerId: ME.id,
  updatedAt: "1",
  ...over,
});
const detailOf = (t: TodoRecord, events: TodoDetail["events"] = []): TodoDetail => ({
  todo: t,
  events,
  subtasks: [],
  runs: [],
  evidence: [],
  attempts: [],
  worktrees: [],
  github: null,
  usage: null,
});

afterEach(restoreFetch);

async function mount(todos: TodoRecord[], detail?: (id: string) => Promise<unknown>) {
  const store = fakeTodos(todos, ME.id);
  store.api.detail = vi.fn(
    detail ?? (async (id: string) => detailOf(store.get(id) ?? todos[0]!)),
  ) as never;
  store.api.seen = vi.fn(async () => {
    throw new Error("ignored");
  });
  store.api.comment = vi.fn();
  const onClose = vi.fn();
  await mountInWorkspace(
    <store.Provider>
      <TodoPane todoId="t1" onClose={onClose} now={now} />
    </store.Provider>,
  );
  await act(async () => {});
  return { store, onClose };
}

async function choose(select: string, option: string) {
  await userEvent.click(screen.getByRole("button", { name: select }));
  await userEvent.click(screen.getByRole("option", { name: option }));
}

describe("TodoPane", () => {
  it("says the to-do is gone once a load fails with no copy, and Loading before", async () => {
    let fail!: (e: Error) => void;
    const pending = new Promise((_, reject) => (fail = reject));
    await mount([], () => pending);
    expect(screen.getByText("Loading…")).toBeTruthy();
    await act(async () => fail(new Error("Not found")));
    expect(screen.getByText("This to-do isn't there any more.")).toBeTruthy();
  });

  it("loads the detail once on open, whether the list has come or not", async () => {
    const { store } = await mount([todo()]);
    expect(store.api.detail).toHaveBeenCalledTimes(1);
    // A to-do outside the list (someone else's, or a sub-task) has no copy to wait for.
    const other = await mount([], async () => detailOf(todo({ ownerId: OTHER.id })));
    expect(other.store.api.detail).toHaveBeenCalledTimes(1);
  });

  it("loads again when the record changes in a way that matters, not on a new title", async () => {
    const { store } = await mount([todo()]);
    const loads = store.api.detail!.mock.calls.length;
    await act(async () => store.value.upsert({ ...store.get("t1")!, title: "Other" }));
    expect(store.api.detail).toHaveBeenCalledTimes(loads);
    await act(async () =>
      store.value.upsert({
        ...store.get("t1")!,
        agent: { memberId: "a", state: "review" },
      } as TodoRecord),
    );
    expect(store.api.detail).toHaveBeenCalledTimes(loads + 1);
  });

  it("closes on Escape unless a pop-over has it", async () => {
    const { onClose } = await mount([todo()]);
    const pop = document.createElement("div");
    pop.className = "pm-popover";
    document.body.append(pop);
    await userEvent.keyboard("{Escape}");
    expect(onClose).not.toHaveBeenCalled();
    pop.remove();
    await userEvent.keyboard("{Escape}");
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("won't repeat without a due date, and starts weekly on the due day", async () => {
    const { store } = await mount([todo()]);
    await choose("Repeat", "Every day");
    expect(screen.getByText("Set a due date and time first: it repeats from there.")).toBeTruthy();
    expect(store.api.update).not.toHaveBeenCalled();

    await act(async () => store.value.upsert({ ...store.get("t1")!, dueAt: THURSDAY }));
    await choose("Repeat", "Every week, on…");
    expect(store.api.update).toHaveBeenLastCalledWith("t1", {
      recurrence: { freq: "weekly", weekdays: [4] },
    });
    // The only day left stays.
    await userEvent.click(screen.getByRole("button", { name: "Thursday" }));
    expect(store.api.update).toHaveBeenLastCalledWith("t1", {
      recurrence: { freq: "weekly", weekdays: [4] },
    });
    expect(screen.getByText(/Every Thu, at its due time/)).toBeTruthy();
  });

  it("clearing the due date clears the repetition too", async () => {
    const { store } = await mount([todo({ dueAt: THURSDAY, recurrence: { freq: "daily" } })]);
    await userEvent.click(screen.getByRole("button", { name: "Clear the due date" }));
    expect(store.api.update).toHaveBeenCalledWith("t1", { dueAt: null, recurrence: null });
  });

  it("deletes from the menu for the owner and closes", async () => {
    const { store, onClose } = await mount([todo()]);
    await userEvent.click(screen.getByRole("button", { name: "More" }));
    await userEvent.click(screen.getByRole("menuitem", { name: "Delete to-do" }));
    expect(store.api.remove).toHaveBeenCalledWith("t1");
    expect(screen.getByText("To-do deleted")).toBeTruthy();
    expect(onClose).toHaveBeenCalled();
  });

  it("lets an assignee hand it back", async () => {
    const { store, onClose } = await mount([
      todo({ ownerId: OTHER.id, assigneeIds: [ME.id], assigneeId: ME.id }),
    ]);
    expect(screen.getByText(`Assigned to you by ${OTHER.displayName}`)).toBeTruthy();
    await userEvent.click(screen.getByRole("button", { name: "More" }));
    await userEvent.click(
      screen.getByRole("menuitem", { name: `Hand it back to ${OTHER.displayName}` }),
    );
    expect(store.api.update).toHaveBeenCalledWith("t1", { assigneeId: null });
    expect(onClose).toHaveBeenCalled();
  });

  it("comments with Ctrl+Enter and shows the answer's activity", async () => {
    const { store } = await mount([todo({ assigneeIds: [OTHER.id], assigneeId: OTHER.id })]);
    store.api.comment!.mockImplementation(async () =>
      detailOf(store.get("t1")!, [
        {
          id: "e1",
          kind: "comment",
          authorId: ME.id,
          body: "Looks **good**",
          createdAt: NOW.toISOString(),
        },
      ]),
    );
    const box = screen.getByRole("textbox", { name: "Comment" });
    expect(box.getAttribute("placeholder")).toBe(`Comment for ${OTHER.displayName}…`);
    await userEvent.type(box, "Looks **good**{Control>}{Enter}{/Control}");
    expect(store.api.comment).toHaveBeenCalledWith("t1", "Looks **good**");
    expect(screen.getByText("good").tagName).toBe("STRONG");
    expect((box as HTMLTextAreaElement).value).toBe("");
  });

  it("saves a changed title when leaving it, and not an empty one", async () => {
    const { store } = await mount([todo()]);
    const title = screen.getByRole("textbox", { name: "Title" });
    await userEvent.clear(title);
    await userEvent.tab();
    expect(store.api.update).not.toHaveBeenCalled();
    expect((title as HTMLTextAreaElement).value).toBe("Write the report");
    await userEvent.type(title, " today{Enter}");
    expect(store.api.update).toHaveBeenCalledWith("t1", { title: "Write the report today" });
  });
});
