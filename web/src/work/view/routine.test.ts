// @vitest-environment node
import type { Todo } from "../../lib/api/types";
import type { TasksQuery, WorkItem } from "../todos/client";
import { isNewerCopy, WorkItemsRoutine, type WorkItemsInput } from "./routine";

interface Pending {
  query: TasksQuery;
  resolve(items: WorkItem[]): void;
  reject(error: Error): void;
}

function harness() {
  const loads: Pending[] = [];
  const routine = new WorkItemsRoutine({
    load: (query) =>
      new Promise<WorkItem[]>((resolve, reject) => loads.push({ query, resolve, reject })),
  });
  const set = (input: Partial<WorkItemsInput>) => routine.set({ scope: "you", q: "", ...input });
  return { routine, loads, set, items: () => routine.getSnapshot().items };
}

const todo = (id: string, fields: Partial<Todo> = {}): Todo =>
  ({ id, title: id, status: "open", updatedAt: "2026-12-16T10:00:00.000Z", ...fields }) as Todo;
const list = (...tasks: Todo[]): WorkItem[] => tasks.map((task) => ({ task }));
const flush = () => Promise.resolve().then(() => undefined);

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("loading", () => {
  it("loads at once without a search, and waits 180 ms after the last keystroke with one", async () => {
    const { loads, set } = harness();
    set({});
    expect(loads.map((l) => l.query)).toEqual([
      { scope: "you", q: undefined, agentId: null, personId: null, attention: false },
    ]);
    set({ q: "dep" });
    vi.advanceTimersByTime(179);
    set({ q: "deploy " });
    vi.advanceTimersByTime(179);
    expect(loads).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(loads.map((l) => l.query.q)).toEqual([undefined, "deploy"]);
  });

  it("shows only the latest load's answer", async () => {
    const { loads, set, items } = harness();
    set({ q: "a" });
    vi.advanceTimersByTime(180);
    set({ q: "ab" });
    vi.advanceTimersByTime(180);
    loads[1]!.resolve(list(todo("ab")));
    loads[0]!.resolve(list(todo("a")));
    await flush();
    expect(items()?.map((i) => i.task.id)).toEqual(["ab"]);
  });

  it("keeps the items and says why when the latest load fails; an older failure is ignored", async () => {
    const { routine, loads, set } = harness();
    set({});
    loads[0]!.resolve(list(todo("a")));
    await flush();
    routine.reload();
    routine.reload();
    loads[1]!.reject(new Error("old"));
    await flush();
    expect(routine.getSnapshot().error).toBeNull();
    loads[2]!.reject(new Error("The server is away."));
    await flush();
    expect(routine.getSnapshot()).toMatchObject({ error: "The server is away." });
    expect(routine.getSnapshot().items).toHaveLength(1);
    routine.reload();
    loads[3]!.resolve([]);
    await flush();
    expect(routine.getSnapshot()).toEqual({ items: [], error: null });
  });

  it("resets to nothing on a new scope, and drops the old scope's late answer", async () => {
    const { loads, set, items } = harness();
    set({ scope: "team" });
    loads[0]!.resolve(list(todo("a")));
    await flush();
    set({ scope: "project:p1", q: "x" });
    expect(items()).toBeNull();
    set({ scope: "project:p2", q: "x" });
    loads[0]!.resolve(list(todo("late")));
    await flush();
    expect(items()).toBeNull();
  });

  it("drops what was on its way when stopped, and loads afresh on the next set", async () => {
    // React runs a component's effects twice in development: stop, then the same input again.
    const { routine, loads, set, items } = harness();
    set({ scope: "team" });
    routine.stop();
    vi.advanceTimersByTime(1000);
    loads[0]!.resolve(list(todo("stale")));
    await flush();
    expect(items()).toBeNull();
    set({ scope: "team" });
    expect(loads).toHaveLength(2);
    loads[1]!.resolve(list(todo("a")));
    await flush();
    expect(items()!.map((i) => i.task.id)).toEqual(["a"]);
  });

  it("never loads while disabled, and loads once enabled", () => {
    const { routine, loads, set } = harness();
    set({ disabled: true });
    routine.reload();
    routine.receive({ type: "project.changed" });
    vi.advanceTimersByTime(1000);
    expect(loads).toHaveLength(0);
    set({ disabled: false });
    expect(loads).toHaveLength(1);
  });
});

describe("staying fresh", () => {
  async function loaded(...tasks: Todo[]) {
    const h = harness();
    h.set({});
    h.loads[0]!.resolve(list(...tasks));
    await flush();
    return h;
  }

  it("debounces soft reloads to one 250 ms after the last event", async () => {
    const { routine, loads } = await loaded(todo("a", { ref: "ATL-1" }));
    routine.receive({ type: "project.changed" });
    vi.advanceTimersByTime(200);
    routine.receive({ type: "todo.updated", todo: todo("a", { title: "Renamed" }) });
    vi.advanceTimersByTime(249);
    expect(loads).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(loads).toHaveLength(2);
    expect(routine.getSnapshot().items![0]!.task).toMatchObject({ title: "Renamed", ref: "ATL-1" });
  });

  it("drops a removed task before the reload", async () => {
    const { routine, items } = await loaded(todo("a"), todo("b"));
    routine.receive({ type: "todo.removed", todoId: "a" });
    expect(items()!.map((i) => i.task.id)).toEqual(["b"]);
  });

  it("reloads on a change in waiting approvals, not the first count, and at once on reconnect", async () => {
    const { routine, loads } = await loaded();
    routine.approvalsChanged(2);
    routine.connectionChanged(true);
    vi.advanceTimersByTime(1000);
    expect(loads).toHaveLength(1);
    routine.approvalsChanged(3);
    vi.advanceTimersByTime(250);
    expect(loads).toHaveLength(2);
    routine.connectionChanged(false);
    routine.connectionChanged(true);
    expect(loads).toHaveLength(3);
  });

  it("takes a newer store copy over the listed task, keeping the list's own fields", async () => {
    const { routine, loads, items } = await loaded(todo("a", { ref: "ATL-1", title: "Old" }));
    const stored = todo("a", { title: "New", updatedAt: "2026-12-16T11:00:00.000Z" });
    routine.storeChanged(new Map([["a", stored]]));
    expect(items()![0]!.task).toMatchObject({ ref: "ATL-1", title: "New" });
    vi.advanceTimersByTime(250);
    expect(loads).toHaveLength(2);
  });

  it("does not reload for ever when both copies differ only in fields one of them lacks", async () => {
    const listed = todo("a", { ref: "ATL-1", projectName: "Atlas" });
    const { routine, loads, items } = await loaded(listed);
    const stored = todo("a", { notes: "Only the store has this" });
    for (let i = 0; i < 5; i++) {
      routine.storeChanged(new Map([["a", stored]]));
      vi.advanceTimersByTime(250);
    }
    expect(loads).toHaveLength(1);
    expect(items()![0]!.task).toBe(listed);
  });

  it("reloads once per store copy even when the list keeps answering differently", async () => {
    const { routine, loads, items } = await loaded(todo("a", { ref: "ATL-1", title: "List" }));
    const stored = todo("a", { title: "Store" });
    const store = new Map([["a", stored]]);
    routine.storeChanged(store);
    expect(items()![0]!.task.title).toBe("Store");
    for (let round = 1; round <= 3; round++) {
      vi.advanceTimersByTime(250);
      expect(loads).toHaveLength(2);
      loads.at(-1)!.resolve(list(todo("a", { ref: "ATL-1", title: "List" })));
      await flush();
      routine.storeChanged(store);
    }
    expect(loads).toHaveLength(2);
    expect(items()![0]!.task).toMatchObject({ ref: "ATL-1", title: "Store" });
    routine.storeChanged(new Map([["a", todo("a", { title: "Again" })]]));
    vi.advanceTimersByTime(250);
    expect(loads).toHaveLength(3);
  });

  it.each<[string, Partial<Todo>, Partial<Todo>, boolean]>([
    ["later update", { updatedAt: "2026-12-16T11:00:00Z" }, {}, true],
    ["earlier update", { updatedAt: "2026-12-16T09:00:00Z", title: "x" }, {}, false],
    ["same time, shared field differs", { title: "x" }, {}, true],
    [
      "same time, nested field differs",
      { agent: { state: "review" } },
      { agent: { state: "working" } },
      true,
    ],
    [
      "same time, nested field equal",
      { agent: { state: "review" } },
      { agent: { state: "review" } },
      false,
    ],
    ["same time, a field only the store has", { notes: "n" }, {}, false],
    ["same time, a field only the list has", {}, { ref: "ATL-1" }, false],
  ])("newer copy: %s", (_, stored, listed, newer) => {
    expect(isNewerCopy(todo("a", stored), todo("a", listed))).toBe(newer);
  });
});
