// @vitest-environment node
import { ThreadUnread } from "./unread";

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

/** Lets the 0 ms batch timer and the promises after it run. */
const settle = async () => {
  await vi.advanceTimersByTimeAsync(0);
};

function setup(unread: Record<string, string[]> = { root: ["r2", "r3", "r4"] }) {
  const read = vi.fn(async (ids: readonly string[]): Promise<unknown> => ({ ids }));
  const threadUnread = vi.fn(async (rootId: string) => unread[rootId] ?? []);
  const order = ["r1", "r2", "r3", "r4", "r5"];
  const marks = new ThreadUnread("root", {
    read,
    threadUnread,
    positionOf: (id) => order.indexOf(id),
  });
  return { marks, read, threadUnread };
}

describe("a thread's unread marks", () => {
  it("keeps the first unread reply as the boundary while the thread stays open", async () => {
    const unread = { root: ["r4", "r2", "r3"] };
    const { marks } = setup(unread);
    await marks.refresh();
    expect(marks.get().boundary).toBe("r2");
    expect([...marks.get().ids]).toEqual(["r4", "r2", "r3"]);
    unread.root = ["r5"];
    await marks.refresh();
    expect(marks.get().boundary).toBe("r2");
    expect([...marks.get().ids]).toEqual(["r5"]);
  });

  it("sends the replies seen in one turn with one read, and drops them on success", async () => {
    const { marks, read } = setup();
    await marks.refresh();
    marks.seen("r2");
    marks.seen("r3");
    marks.seen("r2");
    await settle();
    expect(read.mock.calls).toEqual([[["r2", "r3"]]]);
    expect([...marks.get().ids]).toEqual(["r4"]);
  });

  it("skips replies being sent or already sent, and ignores them in later answers", async () => {
    const { marks, read } = setup();
    const first = deferred<unknown>();
    read.mockImplementationOnce(() => first.promise);
    await marks.refresh();
    marks.seen("r2");
    await settle();
    marks.seen("r2");
    marks.seen("r3");
    await settle();
    // The answer still counts r2 unread: it is being marked, so it stays out.
    await marks.refresh();
    expect(marks.get().ids.has("r2")).toBe(false);
    first.resolve({});
    await settle();
    marks.seen("r2");
    await settle();
    expect(read.mock.calls).toEqual([[["r2"]], [["r3"]]]);
    await marks.refresh();
    expect([...marks.get().ids]).toEqual(["r4"]);
  });

  it("puts the ids of a failed read back, so the next report sends them again", async () => {
    const { marks, read } = setup();
    read.mockRejectedValueOnce(new Error("Offline"));
    await marks.refresh();
    marks.seen("r2");
    await settle();
    expect(marks.get().ids.has("r2")).toBe(true);
    marks.seen("r3");
    await settle();
    expect(read.mock.calls).toEqual([[["r2"]], [["r2", "r3"]]]);
    expect([...marks.get().ids]).toEqual(["r4"]);
  });

  it("drops an answer that comes after another thread was opened", async () => {
    const { marks, threadUnread } = setup({ other: ["o1"] });
    const late = deferred<string[]>();
    threadUnread.mockImplementationOnce(() => late.promise);
    const asked = marks.refresh();
    marks.setRoot("other");
    await marks.refresh();
    late.resolve(["r2", "r3"]);
    await asked;
    expect(marks.get()).toMatchObject({ rootId: "other", boundary: "o1" });
    expect([...marks.get().ids]).toEqual(["o1"]);
  });

  it("drops an older answer for the same thread that comes after a newer one", async () => {
    const { marks, threadUnread } = setup();
    const old = deferred<string[]>();
    threadUnread.mockImplementationOnce(() => old.promise);
    const first = marks.refresh();
    await marks.refresh();
    old.resolve(["r2", "r3", "r4", "r5"]);
    await first;
    expect([...marks.get().ids]).toEqual(["r2", "r3", "r4"]);
  });

  it("keeps what it knew when the read fails, and counts as answered", async () => {
    const { marks, threadUnread } = setup();
    await marks.refresh();
    threadUnread.mockRejectedValueOnce(new Error("Offline"));
    await marks.refresh();
    expect(marks.get()).toMatchObject({ answered: true, boundary: "r2" });
    expect(marks.get().ids.size).toBe(3);
  });
});
