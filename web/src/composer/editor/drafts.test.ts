import { setStorageForTests } from "../../lib/prefs/storage";
import { memoryStorage } from "../../lib/prefs/testing";
import { DRAFTS_KEY, readDraft, resetDraftsForTests, writeDraft } from "./drafts";

let data: Map<string, string>;
let writes: number;

beforeEach(() => {
  vi.useFakeTimers();
  data = new Map();
  writes = 0;
  const store = memoryStorage(data);
  setStorageForTests({
    ...store,
    setItem: (k, v) => {
      writes += 1;
      store.setItem(k, v);
    },
  });
  resetDraftsForTests();
});

afterEach(() => {
  resetDraftsForTests();
  setStorageForTests(null);
  vi.useRealTimers();
});

const stored = () => JSON.parse(data.get(DRAFTS_KEY) ?? "{}") as Record<string, string>;

describe("drafts", () => {
  it("reads what the store holds and ignores damaged entries", () => {
    data.set(DRAFTS_KEY, JSON.stringify({ "room:a:main": "hello", "room:b:main": 3 }));
    expect(readDraft("room:a:main")).toBe("hello");
    expect(readDraft("room:b:main")).toBe("");
    resetDraftsForTests();
    data.set(DRAFTS_KEY, "{not json");
    expect(readDraft("room:a:main")).toBe("");
  });

  it("writes once, 400 ms after the last change of a burst", () => {
    for (const text of ["h", "he", "hel", "hell", "hello"]) {
      writeDraft("room:a:main", text);
      vi.advanceTimersByTime(300);
    }
    expect(writes).toBe(0);
    vi.advanceTimersByTime(100);
    expect(writes).toBe(1);
    expect(stored()).toEqual({ "room:a:main": "hello" });
  });

  it("moves a changed draft to the end and deletes an emptied one", () => {
    writeDraft("a", "1");
    writeDraft("b", "2");
    writeDraft("c", "3");
    writeDraft("a", "1 again");
    writeDraft("b", "   ");
    vi.advanceTimersByTime(400);
    expect(Object.entries(stored())).toEqual([
      ["c", "3"],
      ["a", "1 again"],
    ]);
    expect(readDraft("b")).toBe("");
  });

  it("keeps the 50 newest", () => {
    for (let i = 0; i < 55; i += 1) writeDraft(`thread:${i}`, `draft ${i}`);
    vi.advanceTimersByTime(400);
    const keys = Object.keys(stored());
    expect(keys).toHaveLength(50);
    expect(keys[0]).toBe("thread:5");
    expect(keys.at(-1)).toBe("thread:54");
  });

  it("writes at once when the page goes away or is hidden", () => {
    writeDraft("a", "typed just now");
    window.dispatchEvent(new Event("pagehide"));
    expect(stored()).toEqual({ a: "typed just now" });
    writeDraft("a", "and more");
    Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
    document.dispatchEvent(new Event("visibilitychange"));
    Object.defineProperty(document, "visibilityState", { value: "visible", configurable: true });
    expect(stored()).toEqual({ a: "and more" });
    vi.advanceTimersByTime(400);
    expect(writes).toBe(2);
  });

  it("goes on when storage refuses to read or write", () => {
    setStorageForTests({
      getItem: () => {
        throw new Error("denied");
      },
      setItem: () => {
        throw new Error("full");
      },
      removeItem: () => {},
    });
    expect(readDraft("a")).toBe("");
    writeDraft("a", "kept in memory");
    expect(() => vi.advanceTimersByTime(400)).not.toThrow();
    expect(readDraft("a")).toBe("kept in memory");
  });
});
