import type { CustomEmojiApi } from "../lib/api/customEmoji";
import { FakePage } from "../lib/live/testing";
import {
  FOCUS_REFRESH_MS,
  POLL_MS,
  customEmojiSnapshot,
  joinCustomEmojiPoller,
  receiveEmojiUpdated,
  resetCustomEmojiForTests,
  subscribeCustomEmoji,
} from "./customStore";

const MINUTE = 60_000;

/** A client whose list answer the test sets; counts the fetches. */
function fakeApi(initial: unknown = []) {
  const state = { answer: initial as unknown, fail: false, fetches: 0 };
  const api = {
    customEmoji: async () => {
      state.fetches += 1;
      if (state.fail) throw new Error("offline");
      return state.answer;
    },
    addCustomEmoji: async () => ({}),
  } as unknown as CustomEmojiApi;
  return { api, state };
}

const names = () => customEmojiSnapshot().map((e) => e.name);
const sheet = () => document.head.querySelector("style#pm-custom-emoji")?.textContent ?? null;
const flush = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => vi.useFakeTimers({ now: Date.UTC(2026, 0, 5, 9) }));
afterEach(() => {
  resetCustomEmojiForTests();
  vi.useRealTimers();
});

describe("the custom emoji poller", () => {
  it("fetches at once, then every two hours, keeping the list sorted by name", async () => {
    const page = new FakePage();
    const { api, state } = fakeApi([
      { name: "zebra", url: "https://e.example/z.png" },
      { name: "apple", url: "https://e.example/a.png" },
    ]);
    const release = joinCustomEmojiPoller(api, page);
    await flush();
    expect(state.fetches).toBe(1);
    expect(names()).toEqual(["apple", "zebra"]);
    expect(sheet()).toContain('[data-emoji="apple"]');

    await vi.advanceTimersByTimeAsync(POLL_MS - 1);
    expect(state.fetches).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(state.fetches).toBe(2);
    release();
  });

  it("refreshes on focus only when the last fetch is more than an hour old", async () => {
    const page = new FakePage();
    const { api, state } = fakeApi();
    const release = joinCustomEmojiPoller(api, page);
    await flush();
    await vi.advanceTimersByTimeAsync(30 * MINUTE);
    page.fire("focus");
    await flush();
    expect(state.fetches).toBe(1);
    await vi.advanceTimersByTimeAsync(FOCUS_REFRESH_MS - 30 * MINUTE + 1);
    page.fire("focus");
    await flush();
    expect(state.fetches).toBe(2);
    release();
  });

  it("keeps the last list when a fetch fails, and the next focus tries again", async () => {
    const page = new FakePage();
    const { api, state } = fakeApi([{ name: "ok", url: "https://e.example/ok.png" }]);
    const release = joinCustomEmojiPoller(api, page);
    await flush();
    state.fail = true;
    await vi.advanceTimersByTimeAsync(POLL_MS);
    expect(state.fetches).toBe(2);
    expect(names()).toEqual(["ok"]);
    // The failure did not count as a fetch, so focus retries without waiting an hour.
    state.fail = false;
    state.answer = [];
    page.fire("focus");
    await flush();
    expect(state.fetches).toBe(3);
    expect(names()).toEqual([]);
    expect(sheet()).toBe("");
    release();
  });

  it("is shared by the users of one client and stops when the last one goes", async () => {
    const page = new FakePage();
    const { api, state } = fakeApi([{ name: "ok", url: "https://e.example/ok.png" }]);
    const first = joinCustomEmojiPoller(api, page);
    const second = joinCustomEmojiPoller(api, page);
    await flush();
    expect(state.fetches).toBe(1);
    first();
    first();
    await vi.advanceTimersByTimeAsync(POLL_MS);
    expect(state.fetches).toBe(2);
    second();
    expect(page.listenerCount()).toBe(0);
    await vi.advanceTimersByTimeAsync(POLL_MS * 3);
    expect(state.fetches).toBe(2);
    // The list stays for the page.
    expect(names()).toEqual(["ok"]);
  });

  it("clears the list for a different client and ignores the old client's late answer", async () => {
    const page = new FakePage();
    let answerOld: (value: unknown) => void = () => {};
    const old = {
      customEmoji: () => new Promise((done) => (answerOld = done)),
    } as unknown as CustomEmojiApi;
    const releaseOld = joinCustomEmojiPoller(old, page);
    receiveEmojiUpdated(old, [{ name: "mine", url: "https://e.example/m.png" }]);
    expect(names()).toEqual(["mine"]);

    const next = fakeApi([{ name: "theirs", url: "https://e.example/t.png" }]);
    const seen: string[][] = [];
    const off = subscribeCustomEmoji(() => seen.push(names()));
    const releaseNext = joinCustomEmojiPoller(next.api, page);
    await flush();
    expect(seen).toEqual([[], ["theirs"]]);
    answerOld([{ name: "stale", url: "https://e.example/s.png" }]);
    await flush();
    expect(names()).toEqual(["theirs"]);
    off();
    releaseOld();
    releaseNext();
  });
});

describe("emoji.updated", () => {
  it("replaces the list with the payload and wins over a fetch that was under way", async () => {
    const page = new FakePage();
    let answer: (value: unknown) => void = () => {};
    const api = {
      customEmoji: () => new Promise((done) => (answer = done)),
    } as unknown as CustomEmojiApi;
    const release = joinCustomEmojiPoller(api, page);
    receiveEmojiUpdated(api, [
      { name: "new", url: "https://e.example/n.png" },
      { name: "bad", url: 42 },
    ]);
    expect(names()).toEqual(["new"]);
    answer([{ name: "old", url: "https://e.example/o.png" }]);
    await flush();
    expect(names()).toEqual(["new"]);
    release();
  });

  it("ignores a payload that is not a list or belongs to another client", () => {
    const { api } = fakeApi();
    const release = joinCustomEmojiPoller(api, new FakePage());
    receiveEmojiUpdated(api, [{ name: "keep", url: "https://e.example/k.png" }]);
    receiveEmojiUpdated(api, { emoji: "nope" });
    receiveEmojiUpdated(fakeApi().api, []);
    expect(names()).toEqual(["keep"]);
    release();
  });
});
