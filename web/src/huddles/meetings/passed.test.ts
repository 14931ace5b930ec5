import { afterEach, describe, expect, it } from "vitest";
import { setStorageForTests, type KeyValueStore } from "../../lib/prefs/storage";
import { readPassed, savePassed, staleAction } from "./passed";
import { isJoinable, nextPassed, staleMeetings } from "./rules";
import { meeting } from "./testing";

const KEY = "pellmora.passedMeetings.w-1";

function memory(
  initial: Record<string, string> = {},
): KeyValueStore & { data: Map<string, string> } {
  const data = new Map(Object.entries(initial));
  return {
    data,
    getItem: (k) => data.get(k) ?? null,
    setItem: (k, v) => void data.set(k, v),
    removeItem: (k) => void data.delete(k),
  };
}

const broken: KeyValueStore = {
  getItem: () => {
    throw new Error("denied");
  },
  setItem: () => {
    throw new Error("quota");
  },
  removeItem: () => {},
};

afterEach(() => setStorageForTests(null));

describe("the stored passed list", () => {
  const entry = { key: "mt-1:2026-12-16T10:00:00Z", meeting: meeting() };

  it("saves per workspace and reads it back", () => {
    const store = memory();
    setStorageForTests(store);
    expect(savePassed("w-1", [entry])).toBe(true);
    expect(JSON.parse(store.data.get(KEY)!)).toEqual([entry]);
    expect(readPassed("w-1")).toEqual([entry]);
    expect(readPassed("w-2")).toEqual([]);
    expect(readPassed(undefined)).toEqual([]);
  });

  it.each([
    ["nothing stored", undefined],
    ["text that isn't JSON", "{not json"],
    ["JSON that isn't a list", '{"key":"x"}'],
    ["null", "null"],
  ])("reads an empty list from %s", (_, text) => {
    setStorageForTests(memory(text === undefined ? {} : { [KEY]: text }));
    expect(readPassed("w-1")).toEqual([]);
  });

  it("skips broken entries and keeps the good ones", () => {
    const text = JSON.stringify([null, 5, { key: "" }, { key: "a", meeting: {} }, entry]);
    setStorageForTests(memory({ [KEY]: text }));
    expect(readPassed("w-1")).toEqual([entry]);
  });

  it("gives an empty list and a refused save when storage can't be used", () => {
    setStorageForTests(broken);
    expect(readPassed("w-1")).toEqual([]);
    expect(savePassed("w-1", [entry])).toBe(false);
  });
});

describe("an occurrence that ended without a huddle", () => {
  it("is still joinable 50 minutes after its end and already in the passed list", () => {
    const now = new Date("2026-12-16T11:20:00Z");
    const m = meeting();
    expect(isJoinable(m, now, false)).toBe(true);
    expect(nextPassed([], [m], now).map((p) => p.key)).toEqual(["mt-1:2026-12-16T10:00:00Z"]);
    expect(staleMeetings([m], now)).toEqual([]);
  });

  it("disappears from the list on the pass after it turns 30 days old", () => {
    const m = meeting();
    const list = nextPassed([], [m], new Date("2026-12-16T12:00:00Z"));
    expect(nextPassed(list, [], new Date("2027-01-15T10:00:00Z"))).toEqual(list);
    expect(nextPassed(list, [], new Date("2027-01-15T10:00:30Z"))).toEqual([]);
  });

  it.each([
    ["nothing long over", [], "none"],
    ["only one-off meetings", [meeting()], "remove"],
    [
      "a repeating one among them",
      [meeting(), meeting({ id: "b", repeat: { kind: "weekly", days: [3] } })],
      "reload",
    ],
  ] as const)("after %s: %s", (_, stale, action) => {
    expect(staleAction([...stale])).toBe(action);
  });
});
