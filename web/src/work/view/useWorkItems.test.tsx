import { act, cleanup } from "@testing-library/react";
import { mountInWorkspace, restoreFetch } from "../../messages/actions/testWorkspace";
import { TodosProvider } from "../todos/store";
import { todo } from "../todos/store/testing";
import { useWorkItems, type WorkItemsValue } from "./useWorkItems";
import type { WorkItemsInput } from "./routine";

let seen: WorkItemsValue | null = null;
function Probe(props: WorkItemsInput) {
  seen = useWorkItems(props);
  return null;
}

afterEach(() => {
  cleanup();
  restoreFetch();
  vi.useRealTimers();
  seen = null;
});

const TEAM = "GET /api/todos?scope=team";

async function mount(
  input: Partial<WorkItemsInput>,
  storeCopies = [todo({ id: "a", title: "Listed" })],
) {
  const listed = todo({ id: "a", ref: "ATL-1", title: "Listed" });
  const mounted = await mountInWorkspace(
    <TodosProvider>
      <Probe scope="team" q="" {...input} />
    </TodosProvider>,
    {
      routes: {
        "GET /api/todos": { json: { todos: storeCopies } },
        [TEAM]: { json: { tasks: [{ task: listed }] } },
      },
    },
  );
  await act(async () => {});
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
  const loads = () => mounted.fetch.requests.filter((r) => r.url.endsWith("scope=team")).length;
  const push = (frame: Record<string, unknown>) =>
    act(async () => mounted.sockets.last().frame(frame));
  const wait = (ms: number) =>
    act(async () => {
      vi.advanceTimersByTime(ms);
    });
  return { ...mounted, loads, push, wait };
}

describe("useWorkItems", () => {
  it("loads the scope, follows task and project events, and soft-reloads once after them", async () => {
    const m = await mount({});
    expect(seen!.items!.map((i) => i.task.title)).toEqual(["Listed"]);
    expect(m.loads()).toBe(1);

    await m.push({
      type: "todo.updated",
      todo: todo({ id: "a", title: "Renamed", updatedAt: "2026-12-16T11:00:00.000Z" }),
    });
    expect(seen!.items![0]!.task).toMatchObject({ title: "Renamed", ref: "ATL-1" });
    await m.push({ type: "project.changed", projectId: "p-1" });
    await m.wait(249);
    expect(m.loads()).toBe(1);
    await m.wait(1);
    expect(m.loads()).toBe(2);

    await m.push({ type: "todo.removed", todoId: "a" });
    expect(seen!.items).toEqual([]);
  });

  it("takes the store's newer copy without losing the list's fields, and settles", async () => {
    const m = await mount({}, [
      todo({ id: "a", title: "From the store", updatedAt: "2026-12-16T12:00:00.000Z" }),
    ]);
    expect(seen!.items![0]!.task).toMatchObject({ title: "From the store", ref: "ATL-1" });
    const settled = m.loads();
    await m.wait(2000);
    expect(m.loads()).toBeLessThanOrEqual(settled + 1);
    await m.wait(2000);
    expect(m.loads()).toBeLessThanOrEqual(settled + 1);
  });

  it("never asks while disabled", async () => {
    const m = await mount({ disabled: true });
    await m.push({ type: "project.changed", projectId: "p-1" });
    await m.wait(1000);
    expect(m.loads()).toBe(0);
    expect(seen!.items).toBeNull();
  });
});
