// @vitest-environment node
import { evaluationOf, type Evaluation } from "../clients/configs";
import { createEvaluationStore, REFRESH_MS } from "./evaluationStore";

const running = (...statuses: string[]) =>
  evaluationOf({
    runs: [
      {
        id: "r1",
        status: "running",
        results: statuses.map((status, i) => ({ caseId: `c${i}`, status })),
      },
    ],
  });
const settled = evaluationOf({ runs: [{ id: "r1", status: "done", passed: 1, total: 1 }] });

/** A loader whose answers the test hands out one by one. */
function loader() {
  const asks: { agentId: string; answer(e: Evaluation): Promise<void>; fail(): Promise<void> }[] =
    [];
  const load = (agentId: string) =>
    new Promise<Evaluation>((resolve, reject) => {
      asks.push({
        agentId,
        answer: async (e) => {
          resolve(e);
          await vi.advanceTimersByTimeAsync(0);
        },
        fail: async () => {
          reject(new Error("Down"));
          await vi.advanceTimersByTimeAsync(0);
        },
      });
    });
  return { asks, load };
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("the evaluation refresh", () => {
  it("refetches every 2.5 s while the latest run has pending answers, then stops", async () => {
    const { asks, load } = loader();
    const store = createEvaluationStore(load);
    store.show("a1");
    await asks[0]!.answer(running("pending", "pending"));
    expect(store.get()?.runs[0]?.status).toBe("running");

    await vi.advanceTimersByTimeAsync(REFRESH_MS - 1);
    expect(asks).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(asks).toHaveLength(2);
    await asks[1]!.answer(running("passed", "pending"));

    await vi.advanceTimersByTimeAsync(REFRESH_MS);
    expect(asks).toHaveLength(3);
    // Still running, but nothing left pending: the last answer is kept and polling stops.
    await asks[2]!.answer(running("passed", "review"));
    await vi.advanceTimersByTimeAsync(REFRESH_MS * 4);
    expect(asks).toHaveLength(3);
    expect(store.get()?.runs[0]?.results.map((r) => r.status)).toEqual(["passed", "review"]);
  });

  it("never polls a settled evaluation", async () => {
    const { asks, load } = loader();
    const store = createEvaluationStore(load);
    store.show("a1");
    await asks[0]!.answer(settled);
    await vi.advanceTimersByTimeAsync(REFRESH_MS * 3);
    expect(asks).toHaveLength(1);
  });

  it("stops when the view closes, and drops the answer then in flight", async () => {
    const { asks, load } = loader();
    const store = createEvaluationStore(load);
    store.show("a1");
    await asks[0]!.answer(running("pending"));
    await vi.advanceTimersByTimeAsync(REFRESH_MS);
    expect(asks).toHaveLength(2);

    store.close();
    await asks[1]!.answer(settled);
    expect(store.get()?.runs[0]?.status).toBe("running");
    await vi.advanceTimersByTimeAsync(REFRESH_MS * 3);
    expect(asks).toHaveLength(2);
  });

  it("drops answers for an agent no longer shown", async () => {
    const { asks, load } = loader();
    const store = createEvaluationStore(load);
    store.show("a1");
    await asks[0]!.answer(running("pending"));
    await vi.advanceTimersByTimeAsync(REFRESH_MS);
    store.show("a2");
    expect(store.get()).toBeNull();
    expect(asks.map((a) => a.agentId)).toEqual(["a1", "a1", "a2"]);

    await asks[1]!.answer(running("pending"));
    expect(store.get()).toBeNull();
    await asks[2]!.answer(settled);
    expect(store.get()).toBe(settled);
    // The first agent's poll doesn't come back either.
    await vi.advanceTimersByTimeAsync(REFRESH_MS * 3);
    expect(asks).toHaveLength(3);
  });

  it("keeps the newest answer when an older fetch lands after it", async () => {
    const { asks, load } = loader();
    const store = createEvaluationStore(load);
    store.show("a1");
    store.reload();
    await asks[1]!.answer(settled);
    await asks[0]!.answer(running("pending"));
    expect(store.get()).toBe(settled);
  });

  it("takes an action's answer over a poll in flight, and polls on from it", async () => {
    const { asks, load } = loader();
    const store = createEvaluationStore(load);
    store.show("a1");
    await asks[0]!.answer(running("pending"));
    await vi.advanceTimersByTimeAsync(REFRESH_MS);
    const reviewed = running("review", "pending");
    store.take("a1", reviewed);
    await asks[1]!.answer(running("pending", "pending"));
    expect(store.get()).toBe(reviewed);
    await vi.advanceTimersByTimeAsync(REFRESH_MS);
    expect(asks).toHaveLength(3);

    store.take("a2", settled);
    expect(store.get()).toBe(reviewed);
  });

  it("shows a failed first load as empty and tries a failed poll again", async () => {
    const { asks, load } = loader();
    const store = createEvaluationStore(load);
    store.show("a1");
    await asks[0]!.fail();
    expect(store.get()).toEqual(evaluationOf(null));

    store.reload();
    await asks[1]!.answer(running("pending"));
    await vi.advanceTimersByTimeAsync(REFRESH_MS);
    await asks[2]!.fail();
    expect(store.get()?.runs[0]?.status).toBe("running");
    await vi.advanceTimersByTimeAsync(REFRESH_MS);
    expect(asks).toHaveLength(4);
  });
});
