import { FakePage } from "../lib/live/testing";
import { PRESENCE_EVERY_MS, PresenceSnapshot, presenceIn, readSets } from "./presence";

describe("reading a presence answer", () => {
  it.each([
    ["online", { onlineMemberIds: ["m-a"], awayMemberIds: ["m-b"] }, "m-a", "online"],
    ["away", { onlineMemberIds: ["m-a"], awayMemberIds: ["m-b"] }, "m-b", "away"],
    ["offline when in neither set", { onlineMemberIds: ["m-a"] }, "m-c", "offline"],
    ["offline with the away set missing", { onlineMemberIds: [] }, "m-b", "offline"],
    ["unknown without an answer", null, "m-a", "unknown"],
    ["unknown for an answer without the online set", { awayMemberIds: ["m-a"] }, "m-a", "unknown"],
  ])("%s", (_case, answer, id, presence) => {
    expect(presenceIn(readSets(answer), id)).toBe(presence);
  });
});

describe("the presence snapshot", () => {
  let page: FakePage;
  beforeEach(() => {
    vi.useFakeTimers();
    page = new FakePage();
  });
  afterEach(() => vi.useRealTimers());

  const answer = (...online: string[]) => ({ onlineMemberIds: online, awayMemberIds: [] });
  const settle = () => vi.advanceTimersByTimeAsync(0);

  it("reads at once, then every 15 s, skipping ticks while the page is hidden", async () => {
    const read = vi.fn(() => Promise.resolve(answer("m-a")));
    const snapshot = new PresenceSnapshot(read, page);
    snapshot.setLive(true);
    await settle();
    expect(read).toHaveBeenCalledTimes(1);
    expect(presenceIn(snapshot.getSnapshot(), "m-a")).toBe("online");

    await vi.advanceTimersByTimeAsync(PRESENCE_EVERY_MS);
    expect(read).toHaveBeenCalledTimes(2);
    page.isVisible = false;
    await vi.advanceTimersByTimeAsync(PRESENCE_EVERY_MS * 2);
    expect(read).toHaveBeenCalledTimes(2);
    snapshot.stop();
  });

  it("reads when the page shows again and when the window gains focus", async () => {
    const read = vi.fn(() => Promise.resolve(answer()));
    const snapshot = new PresenceSnapshot(read, page);
    snapshot.setLive(true);
    await settle();
    page.isVisible = false;
    page.fire("visibilitychange");
    await settle();
    expect(read).toHaveBeenCalledTimes(1);
    page.isVisible = true;
    page.fire("visibilitychange");
    await settle();
    page.fire("focus");
    await settle();
    expect(read).toHaveBeenCalledTimes(3);
    snapshot.stop();
  });

  it("never starts a read while one is in flight", async () => {
    let answerNow: (value: unknown) => void = () => {};
    const read = vi.fn(() => new Promise((resolve) => (answerNow = resolve)));
    const snapshot = new PresenceSnapshot(read, page);
    snapshot.setLive(true);
    page.fire("focus");
    await vi.advanceTimersByTimeAsync(PRESENCE_EVERY_MS * 3);
    expect(read).toHaveBeenCalledTimes(1);
    answerNow(answer("m-a"));
    await settle();
    page.fire("focus");
    expect(read).toHaveBeenCalledTimes(2);
    snapshot.stop();
  });

  it("drops the snapshot when a read fails, so presence shows as unknown", async () => {
    const read = vi
      .fn<() => Promise<unknown>>()
      .mockResolvedValueOnce(answer("m-a"))
      .mockRejectedValueOnce(new Error("Server unavailable"));
    const snapshot = new PresenceSnapshot(read, page);
    const changed = vi.fn();
    snapshot.subscribe(changed);
    snapshot.setLive(true);
    await settle();
    expect(snapshot.getSnapshot()).not.toBeNull();
    await vi.advanceTimersByTimeAsync(PRESENCE_EVERY_MS);
    expect(snapshot.getSnapshot()).toBeNull();
    expect(presenceIn(snapshot.getSnapshot(), "m-a")).toBe("unknown");
    expect(changed).toHaveBeenCalledTimes(2);
    snapshot.stop();
  });

  it("reads only while live: going offline clears it, stops the timer and drops a late answer", async () => {
    let answerNow: (value: unknown) => void = () => {};
    const read = vi.fn(() => new Promise((resolve) => (answerNow = resolve)));
    const snapshot = new PresenceSnapshot(read, page);
    snapshot.setLive(true);
    snapshot.setLive(true);
    expect(read).toHaveBeenCalledTimes(1);
    snapshot.setLive(false);
    answerNow(answer("m-a"));
    await vi.advanceTimersByTimeAsync(PRESENCE_EVERY_MS * 2);
    expect(snapshot.getSnapshot()).toBeNull();
    expect(read).toHaveBeenCalledTimes(1);
    expect(page.listenerCount()).toBe(0);

    // Back online: a fresh read starts at once even though the old one never finished.
    snapshot.setLive(true);
    expect(read).toHaveBeenCalledTimes(2);
    snapshot.stop();
  });
});
