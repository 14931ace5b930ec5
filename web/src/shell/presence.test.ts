import { act, renderHook } from "@testing-library/react";
import { onlineCount, useOnlineCount } from "./presence";

const people = new Set(["m-mira", "m-tomas"]);

describe("onlineCount", () => {
  it.each([
    ["people in the online set", { onlineMemberIds: ["m-mira", "m-tomas"] }, 2],
    ["agents and unknown ids left out", { onlineMemberIds: ["m-mira", "a-scout", "m-gone"] }, 1],
    ["an id listed twice counted once", { onlineMemberIds: ["m-mira", "m-mira"] }, 1],
    ["nobody online", { onlineMemberIds: [] }, 0],
    ["no snapshot", null, null],
    ["a snapshot without the online set", { awayMemberIds: [] }, null],
  ])("%s", (_name, snapshot, expected) => {
    expect(onlineCount(snapshot, people)).toBe(expected);
  });
});

describe("useOnlineCount", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("reads while live, again every 30 s, and shows nothing once a read fails", async () => {
    const read = vi
      .fn<() => Promise<unknown>>()
      .mockResolvedValueOnce({ onlineMemberIds: ["m-mira"] })
      .mockRejectedValueOnce(new Error("gone"));
    const { result } = renderHook(() => useOnlineCount("online", read, people));
    await act(async () => {});
    expect(result.current).toBe(1);
    await act(async () => void vi.advanceTimersByTime(30_000));
    expect(read).toHaveBeenCalledTimes(2);
    expect(result.current).toBeNull();
  });

  it("doesn't read while the connection is down", () => {
    const read = vi.fn(() => Promise.resolve({ onlineMemberIds: ["m-mira"] }));
    const { result } = renderHook(() => useOnlineCount("offline", read, people));
    expect(read).not.toHaveBeenCalled();
    expect(result.current).toBeNull();
  });
});
