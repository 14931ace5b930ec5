import type { MemoryRecord } from "../types";
import { MemoryLists, memoryListsOf } from "./store";

const record = (id: string): MemoryRecord => ({
  id,
  content: id,
  createdAt: "2025-03-01T09:00:00Z",
});

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

describe("the shared memory list", () => {
  it("asks once for readers loading together, with the older versions", async () => {
    const answer = deferred<MemoryRecord[]>();
    const memories = vi.fn(() => answer.promise);
    const lists = new MemoryLists({ memories });
    const heard = vi.fn();
    lists.subscribe("a-1", heard);
    const both = Promise.all([lists.load("a-1"), lists.load("a-1")]);
    answer.resolve([record("m1")]);
    await both;
    expect(memories).toHaveBeenCalledTimes(1);
    expect(memories).toHaveBeenCalledWith("a-1", true);
    expect(lists.get("a-1").memories).toEqual([record("m1")]);
    expect(heard).toHaveBeenCalledTimes(1);
  });

  it("keeps a local change over a load that began before it", async () => {
    const answers = [deferred<MemoryRecord[]>(), deferred<MemoryRecord[]>()];
    let call = 0;
    const lists = new MemoryLists({ memories: () => answers[call++]!.promise });
    const first = lists.load("a-1");
    answers[0]!.resolve([record("m1"), record("m2")]);
    await first;

    const second = lists.load("a-1");
    lists.update("a-1", (list) => list.filter((m) => m.id !== "m2"));
    answers[1]!.resolve([record("m1"), record("m2")]);
    await second;
    expect(lists.get("a-1").memories?.map((m) => m.id)).toEqual(["m1"]);
  });

  it("shows a failure only while there is no list", async () => {
    const failure = new Error("Server down");
    const memories = vi
      .fn<(agentId: string, history?: boolean) => Promise<MemoryRecord[]>>()
      .mockRejectedValueOnce(failure)
      .mockResolvedValueOnce([record("m1")])
      .mockRejectedValueOnce(failure);
    const lists = new MemoryLists({ memories });
    await lists.load("a-1");
    expect(lists.get("a-1")).toEqual({ memories: null, error: failure });
    await lists.load("a-1");
    await lists.load("a-1");
    expect(lists.get("a-1")).toEqual({ memories: [record("m1")], error: null });
  });

  it("keeps one set of lists per client", () => {
    const a = { memories: vi.fn() };
    expect(memoryListsOf(a)).toBe(memoryListsOf(a));
    expect(memoryListsOf(a)).not.toBe(memoryListsOf({ memories: vi.fn() }));
  });
});
