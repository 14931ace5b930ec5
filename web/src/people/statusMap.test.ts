import { act, renderHook } from "@testing-library/react";
import { member } from "../lib/live/testing";
import type { Member } from "../lib/live";
import { recomputeDelay, statusesByHandle, useStatusMap } from "./statusMap";

const NOW = Date.parse("2025-01-15T14:00:00Z");
const iso = (ms: number) => new Date(ms).toISOString();

describe("the handle → status map", () => {
  const members = [
    member({
      id: "m-a",
      handle: "Ada",
      status: { emoji: "🗓️", text: "In a meeting", expiresAt: iso(NOW + 60_000) },
    }),
    member({ id: "m-b", handle: "bo", status: { emoji: "🌴", text: "", expiresAt: null } }),
    member({
      id: "m-c",
      handle: "cy",
      status: { emoji: "", text: "Gone", expiresAt: iso(NOW - 1) },
    }),
    member({ id: "m-d", handle: "di", status: { emoji: "", text: "", expiresAt: null } }),
    member({ id: "m-e", handle: "ed", status: { text: "Later", expiresAt: iso(NOW + 5_000) } }),
    member({ id: "a-s", handle: "scout", kind: "agent", status: { text: "Busy" } }),
  ];

  it("keeps people's active statuses by lower-case handle and finds the first expiry", () => {
    const map = statusesByHandle(members, NOW);
    expect([...map.byHandle.keys()]).toEqual(["ada", "bo", "ed"]);
    expect(map.nextExpiry).toBe(NOW + 5_000);
  });

  it.each([
    ["just past the first expiry", NOW + 5_000, 5_100],
    ["at once for an expiry already passed", NOW - 10, 100],
    ["at most an hour ahead", NOW + 7_200_000, 3_600_000],
    ["an hour when nothing expires", null, 3_600_000],
  ])("looks again %s", (_case, next, delay) => {
    expect(recomputeDelay(next, NOW)).toBe(delay);
  });
});

describe("keeping the map current", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(NOW);
  });
  afterEach(() => vi.useRealTimers());

  it("drops a status within 100 ms of its expiry, without any other change", () => {
    const members = new Map<string, Member>([
      [
        "m-a",
        member({
          id: "m-a",
          handle: "ada",
          status: { text: "In a meeting", expiresAt: iso(NOW + 3_000) },
        }),
      ],
      [
        "m-b",
        member({ id: "m-b", handle: "bo", status: { text: "Away for good", expiresAt: null } }),
      ],
    ]);
    const { result } = renderHook(() => useStatusMap(members));
    expect(result.current.has("ada")).toBe(true);
    act(() => void vi.advanceTimersByTime(2_999));
    expect(result.current.has("ada")).toBe(true);
    act(() => void vi.advanceTimersByTime(101));
    expect(result.current.has("ada")).toBe(false);
    expect(result.current.has("bo")).toBe(true);
  });

  it("rebuilds for new members and follows their new expiry", () => {
    const first = new Map([["m-a", member({ id: "m-a", handle: "ada" })]]);
    const { result, rerender } = renderHook(({ members }) => useStatusMap(members), {
      initialProps: { members: first as ReadonlyMap<string, Member> },
    });
    expect(result.current.size).toBe(0);
    const next = new Map([
      [
        "m-a",
        member({
          id: "m-a",
          handle: "ada",
          status: { text: "Lunch", expiresAt: iso(NOW + 1_000) },
        }),
      ],
    ]);
    rerender({ members: next });
    expect(result.current.get("ada")?.text).toBe("Lunch");
    act(() => void vi.advanceTimersByTime(1_100));
    expect(result.current.size).toBe(0);
  });
});
