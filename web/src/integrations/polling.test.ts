import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, renderHook } from "@testing-library/react";
import { POLL_TRIES, startPolling, useSignInWait } from "./polling";

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

/** A record that turns linked on the given call. */
function recordLinkedOn(call: number) {
  let calls = 0;
  const load = vi.fn(async () => {
    calls += 1;
    return { linked: calls >= call };
  });
  return { load, done: (r: { linked: boolean }) => r.linked };
}

describe("startPolling", () => {
  it("reloads every 3 seconds and ends once with the answer waited for", async () => {
    const { load, done } = recordLinkedOn(3);
    const onDone = vi.fn();
    startPolling({ load, done, onDone });
    await vi.advanceTimersByTimeAsync(2999);
    expect(load).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(load).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(6000);
    expect(load).toHaveBeenCalledTimes(3);
    expect(onDone).toHaveBeenCalledExactlyOnceWith({ linked: true });
    await vi.advanceTimersByTimeAsync(30_000);
    expect(load).toHaveBeenCalledTimes(3);
  });

  it("reloads when the window gains focus, and stops hearing it afterwards", async () => {
    const { load, done } = recordLinkedOn(1);
    const onDone = vi.fn();
    startPolling({ load, done, onDone });
    window.dispatchEvent(new Event("focus"));
    await vi.advanceTimersByTimeAsync(0);
    expect(onDone).toHaveBeenCalledTimes(1);
    window.dispatchEvent(new Event("focus"));
    await vi.advanceTimersByTimeAsync(0);
    expect(load).toHaveBeenCalledTimes(1);
  });

  it("gives up silently after 40 tries, focus counting as one", async () => {
    const load = vi.fn(async () => ({ linked: false }));
    const onDone = vi.fn();
    const onEnd = vi.fn();
    startPolling({ load, done: (r) => r.linked, onDone, onEnd });
    window.dispatchEvent(new Event("focus"));
    await vi.advanceTimersByTimeAsync(0);
    await vi.advanceTimersByTimeAsync(3000 * 60);
    expect(load).toHaveBeenCalledTimes(POLL_TRIES);
    expect(onDone).not.toHaveBeenCalled();
    expect(onEnd).toHaveBeenCalledTimes(1);
  });

  it("counts a failed reload as a try and keeps waiting", async () => {
    let calls = 0;
    const load = vi.fn(async () => {
      calls += 1;
      if (calls === 1) throw new Error("offline");
      return { linked: true };
    });
    const onDone = vi.fn();
    startPolling({ load, done: (r) => r.linked, onDone });
    await vi.advanceTimersByTimeAsync(6000);
    expect(onDone).toHaveBeenCalledTimes(1);
  });

  it("ignores an answer that arrives after a stop", async () => {
    let answer!: (r: { linked: boolean }) => void;
    const load = vi.fn(() => new Promise<{ linked: boolean }>((res) => (answer = res)));
    const onDone = vi.fn();
    const stop = startPolling({ load, done: (r) => r.linked, onDone });
    await vi.advanceTimersByTimeAsync(3000);
    stop();
    answer({ linked: true });
    await vi.advanceTimersByTimeAsync(9000);
    expect(onDone).not.toHaveBeenCalled();
    expect(load).toHaveBeenCalledTimes(1);
  });

  it("doesn't ask again on focus while a reload is still out", async () => {
    const load = vi.fn(() => new Promise<{ linked: boolean }>(() => {}));
    startPolling({ load, done: (r) => r.linked, onDone: vi.fn() });
    window.dispatchEvent(new Event("focus"));
    window.dispatchEvent(new Event("focus"));
    expect(load).toHaveBeenCalledTimes(1);
  });
});

describe("useSignInWait", () => {
  it.each([
    ["unmounting", (h: { unmount: () => void }) => h.unmount()],
    [
      "switching workspace",
      (h: { rerender: (p: { scope: string }) => void }) => h.rerender({ scope: "w2" }),
    ],
  ])("stops on %s, and a late answer does nothing", async (_name, leave) => {
    let answer!: (r: { linked: boolean }) => void;
    const load = vi.fn(() => new Promise<{ linked: boolean }>((res) => (answer = res)));
    const onDone = vi.fn();
    const hook = renderHook(({ scope }) => useSignInWait(scope), {
      initialProps: { scope: "w1" },
    });
    act(() => hook.result.current.start({ load, done: (r) => r.linked, onDone }));
    expect(hook.result.current.waiting).toBe(true);
    await act(() => vi.advanceTimersByTimeAsync(3000));
    act(() => leave(hook as never));
    answer({ linked: true });
    await act(() => vi.advanceTimersByTimeAsync(9000));
    expect(onDone).not.toHaveBeenCalled();
    expect(load).toHaveBeenCalledTimes(1);
  });

  it("stops waiting when the answer comes", async () => {
    const { load, done } = recordLinkedOn(1);
    const onDone = vi.fn();
    const hook = renderHook(() => useSignInWait("w1"));
    act(() => hook.result.current.start({ load, done, onDone }));
    await act(() => vi.advanceTimersByTimeAsync(3000));
    expect(hook.result.current.waiting).toBe(false);
    expect(onDone).toHaveBeenCalledTimes(1);
  });
});
