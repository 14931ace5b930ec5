import { act, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { ME, mountInWorkspace, restoreFetch } from "../../messages/actions/testWorkspace";
import type { TodoDetail, TodoRecord } from "../todos/parts";
import { fakeTodos } from "../todos/parts/testing";
import { deferred } from "../todos/store/testing";
import { useApply, type Apply, type DetailAnswer } from "./apply";

const TASK: TodoRecord = { id: "t1", title: "Ship it", status: "open", ownerId: ME.id };

afterEach(restoreFetch);

async function mount() {
  const store = fakeTodos([TASK], ME.id);
  const details: TodoDetail[] = [];
  const seen: { apply: Apply | null; busy: boolean } = { apply: null, busy: false };
  function Harness() {
    const { apply, busy } = useApply({ setDetail: (d) => details.push(d) });
    seen.apply = apply;
    seen.busy = busy;
    return null;
  }
  await mountInWorkspace(
    <store.Provider>
      <Harness />
    </store.Provider>,
  );
  await act(async () => {});
  return { store, details, seen };
}

describe("useApply", () => {
  it("takes the detail, learns the task and its sub-tasks, and says the toast", async () => {
    const { store, details, seen } = await mount();
    const answer = deferred<DetailAnswer>();
    let result: Promise<boolean> | null = null;
    act(() => {
      result = seen.apply!(() => answer.promise, "Done it.");
    });
    expect(seen.busy).toBe(true);
    const detail = {
      todo: { ...TASK, title: "Ship it today" },
      subtasks: [{ id: "s1", title: "Pack", status: "open" as const, parentId: "t1" }],
      events: [],
    };
    await act(async () => answer.resolve(detail));
    expect(await result).toBe(true);
    expect(seen.busy).toBe(false);
    expect(details).toEqual([detail]);
    expect(store.get("t1")!.title).toBe("Ship it today");
    expect(store.get("s1")!.title).toBe("Pack");
    expect(screen.getByText("Done it.")).toBeTruthy();
  });

  it("says the server's message, keeps the detail and reports failure", async () => {
    const { store, details, seen } = await mount();
    let ok: boolean | null = null;
    await act(async () => {
      ok = await seen.apply!(async () => {
        throw new Error("Planning already ended.");
      }, "Done it.");
    });
    expect(ok).toBe(false);
    expect(seen.busy).toBe(false);
    expect(details).toEqual([]);
    expect(store.get("t1")!.title).toBe("Ship it");
    expect(screen.getByText("Planning already ended.")).toBeTruthy();
    expect(screen.queryByText("Done it.")).toBeNull();
  });
});
