import { act, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ME, OTHER, mountInWorkspace, restoreFetch } from "../../../messages/actions/testWorkspace";
import { Dependencies } from "./Dependencies";
import type { TodoRecord } from "./model";
import { fakeTodos } from "./testing";

const t = (id: string, over: Partial<TodoRecord> = {}): TodoRecord => ({
  id,
  title: id,
  status: "open",
  ownerId: ME.id,
  ...over,
});

afterEach(restoreFetch);

async function mount(todo: TodoRecord, others: TodoRecord[]) {
  const store = fakeTodos([todo, ...others], ME.id);
  const onOpen = vi.fn();
  await mountInWorkspace(
    <store.Provider>
      <Dependencies todo={todo} onOpen={onOpen} />
    </store.Provider>,
  );
  await act(async () => {});
  return { store, onOpen };
}

describe("Dependencies", () => {
  it("offers only other open, kept, unlinked to-dos, and links one", async () => {
    const me = t("Launch", {
      dependsOn: [{ id: "Design", title: "Design", status: "open", doerId: OTHER.id }],
      blocking: [{ id: "Party", title: "Party", status: "open", doerId: ME.id, visible: false }],
    });
    const { store, onOpen } = await mount(me, [
      t("Design"),
      t("Budget"),
      t("Archive", { status: "done" }),
      t("Idea", { suggestion: "pending" }),
    ]);
    expect(screen.getByText(/· Tomás/)).toBeTruthy();
    await userEvent.click(screen.getByRole("button", { name: "Design" }));
    expect(onOpen).toHaveBeenCalledWith("Design");
    // What waits on it can't be removed here, and one out of view isn't a link.
    expect(screen.queryByRole("button", { name: "Party" })).toBeNull();
    expect(screen.getAllByRole("button", { name: /^Stop waiting on/ })).toHaveLength(1);

    await userEvent.click(screen.getByRole("button", { name: "Add" }));
    expect(screen.getAllByRole("option").map((o) => o.textContent)).toEqual(["Budget"]);
    await userEvent.click(screen.getByRole("option", { name: "Budget" }));
    store.api.addDependency = vi.fn(async () => ({ ...me, updatedAt: "2" }));
    await userEvent.click(screen.getByRole("button", { name: "Link" }));
    expect(store.api.addDependency).toHaveBeenCalledWith("Launch", "Budget");
    expect(screen.getByText("Linked. You'll hear when it changes.")).toBeTruthy();
  });

  it("stops waiting, and says so", async () => {
    const me = t("Launch", {
      dependsOn: [{ id: "Design", title: "Design", status: "done", doerId: ME.id }],
    });
    const { store } = await mount(me, [t("Design", { status: "done" })]);
    expect(screen.getByText(/· you/)).toBeTruthy();
    store.api.removeDependency = vi.fn(async () => ({ ...me, dependsOn: [], updatedAt: "2" }));
    await userEvent.click(screen.getByRole("button", { name: "Stop waiting on “Design”" }));
    expect(store.api.removeDependency).toHaveBeenCalledWith("Launch", "Design");
    expect(screen.getByText("It doesn't wait on that one any more.")).toBeTruthy();
    expect(store.get("Launch")!.dependsOn).toEqual([]);
  });
});
