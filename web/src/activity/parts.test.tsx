import { act, renderHook } from "@testing-library/react";
import { useLatest } from "./parts";

it("keeps only the answer of the latest load, whichever arrives first", async () => {
  const { result } = renderHook(() => useLatest());
  let answerSlow: (v: string) => void = () => {};
  const slow = result.current(() => new Promise<string>((resolve) => (answerSlow = resolve)));
  const fast = result.current(() => Promise.resolve("fresh"));
  await act(async () => answerSlow("stale"));
  await expect(fast).resolves.toEqual({ ok: true, value: "fresh" });
  await expect(slow).resolves.toBeNull();
  await expect(result.current(() => Promise.reject(new Error("down")))).resolves.toMatchObject({
    ok: false,
  });
});
