import { act, renderHook } from "@testing-library/react";
import type { PageEnv } from "../../../lib/live/page";
import { standInOf, type StandIn } from "../client";
import { RECORD_POLL_MS, useStandInRecord } from "./useStandInRecord";

function deferred() {
  let resolve!: (v: StandIn) => void;
  const promise = new Promise<StandIn>((r) => (resolve = r));
  return { promise, resolve };
}

/** A client whose answers the test hands out, in the order they were asked. */
function fakeClient() {
  const asked: { agentId: string; answer: ReturnType<typeof deferred> }[] = [];
  return {
    asked,
    get: (agentId: string) => {
      const answer = deferred();
      asked.push({ agentId, answer });
      return answer.promise;
    },
  };
}

function fakePage() {
  const intervals = new Map<number, { fn: () => void; ms: number }>();
  let next = 0;
  const page = {
    setInterval: (fn: () => void, ms: number) => {
      intervals.set(++next, { fn, ms });
      return next;
    },
    clearInterval: (h: unknown) => intervals.delete(h as number),
  } as unknown as PageEnv;
  return { page, intervals };
}

const answer = async (d: ReturnType<typeof deferred>, agentId: string) =>
  act(async () => d.resolve(standInOf({ agentId })));

describe("the stand-in record", () => {
  it("polls every 30 s while shown, and stops when closed", () => {
    const client = fakeClient();
    const { page, intervals } = fakePage();
    const { unmount } = renderHook(() => useStandInRecord("a", client, page));
    expect(client.asked).toHaveLength(1);
    expect([...intervals.values()].map((i) => i.ms)).toEqual([RECORD_POLL_MS]);
    [...intervals.values()][0]!.fn();
    expect(client.asked).toHaveLength(2);
    unmount();
    expect(intervals.size).toBe(0);
  });

  it("drops an answer for an agent no longer shown", async () => {
    const client = fakeClient();
    const { page, intervals } = fakePage();
    const { result, rerender } = renderHook(({ id }) => useStandInRecord(id, client, page), {
      initialProps: { id: "a" },
    });
    await answer(client.asked[0]!.answer, "a");
    expect(result.current.record?.agentId).toBe("a");

    [...intervals.values()][0]!.fn();
    rerender({ id: "b" });
    // The other agent's record doesn't linger while this one's is on its way.
    expect(result.current.record).toBeNull();
    expect(intervals.size).toBe(1);
    await answer(client.asked[1]!.answer, "a");
    expect(result.current.record).toBeNull();
    await answer(client.asked[2]!.answer, "b");
    expect(result.current.record?.agentId).toBe("b");
  });

  it("lets an update's answer win over a fetch still on its way", async () => {
    const client = fakeClient();
    const { page } = fakePage();
    const { result } = renderHook(() => useStandInRecord("a", client, page));
    act(() => result.current.replace(standInOf({ agentId: "a", enabled: false })));
    await act(async () => client.asked[0]!.answer.resolve(standInOf({ agentId: "a" })));
    expect(result.current.record?.enabled).toBe(false);
  });
});
