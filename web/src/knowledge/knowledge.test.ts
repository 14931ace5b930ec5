import { afterEach, describe, expect, it, vi } from "vitest";
import type { KnowledgeOverview } from "./client";
import { CHANGE_DEBOUNCE_MS, createOverviewStore } from "./store";
import { openKnowledge, takeKnowledgeTarget, OPEN_KNOWLEDGE_EVENT } from "./opener";

const overview = (title: string): KnowledgeOverview => ({
  index: null,
  pages: [{ id: title, kind: "page", title, slug: title }],
  proposals: [],
  needsYou: 0,
  dueForYou: 0,
  settings: { reviewDays: 90, trustedAgentIds: [] },
});

function deferredLoads() {
  const waiting: ((o: KnowledgeOverview) => void)[] = [];
  const load = vi.fn(() => new Promise<KnowledgeOverview>((resolve) => waiting.push(resolve)));
  return { load, answer: (title: string) => waiting.shift()!(overview(title)) };
}

afterEach(() => vi.useRealTimers());

describe("the knowledge overview store", () => {
  it("folds loads asked for while one runs into one more, and ends with the newest", async () => {
    const { load, answer } = deferredLoads();
    const store = createOverviewStore(load);
    const seen = vi.fn();
    store.subscribe(seen);
    const first = store.refresh();
    void store.refresh();
    void store.refresh();
    expect(load).toHaveBeenCalledTimes(1);
    answer("old");
    await vi.waitFor(() => expect(load).toHaveBeenCalledTimes(2));
    answer("new");
    await first;
    expect(load).toHaveBeenCalledTimes(2);
    expect(store.getSnapshot()).toMatchObject({ loading: false, error: null });
    expect(store.getSnapshot().overview?.pages[0]?.title).toBe("new");
    expect(seen).toHaveBeenCalled();
  });

  it("keeps the last overview when a load fails", async () => {
    let fail = false;
    const store = createOverviewStore(async () => {
      if (fail) throw new Error("Knowledge is down.");
      return overview("kept");
    });
    await store.refresh();
    fail = true;
    await store.refresh();
    expect(store.getSnapshot().overview?.pages[0]?.title).toBe("kept");
    expect((store.getSnapshot().error as Error).message).toBe("Knowledge is down.");
  });

  it("reloads once after a burst of changes, and only while someone watches", async () => {
    vi.useFakeTimers();
    const load = vi.fn(async () => overview("x"));
    const store = createOverviewStore(load);
    store.changed();
    await vi.advanceTimersByTimeAsync(CHANGE_DEBOUNCE_MS * 2);
    expect(load).not.toHaveBeenCalled();

    const stop = store.subscribe(() => {});
    store.changed();
    await vi.advanceTimersByTimeAsync(CHANGE_DEBOUNCE_MS - 1);
    store.changed();
    await vi.advanceTimersByTimeAsync(CHANGE_DEBOUNCE_MS - 1);
    expect(load).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(load).toHaveBeenCalledTimes(1);

    store.changed();
    stop();
    await vi.advanceTimersByTimeAsync(CHANGE_DEBOUNCE_MS);
    expect(load).toHaveBeenCalledTimes(1);
  });

  it("loads on first use only when empty", async () => {
    const load = vi.fn(async () => overview("x"));
    const store = createOverviewStore(load);
    store.ensure();
    store.ensure();
    await vi.waitFor(() => expect(store.getSnapshot().overview).not.toBeNull());
    store.ensure();
    expect(load).toHaveBeenCalledTimes(1);
  });
});

describe("the knowledge opener", () => {
  it("keeps the target with its time, tells the shell, and gives it out once", () => {
    const heard = vi.fn();
    window.addEventListener(OPEN_KNOWLEDGE_EVENT, heard);
    openKnowledge({ pageId: "k-1" }, window, () => 1000);
    window.removeEventListener(OPEN_KNOWLEDGE_EVENT, heard);
    expect((heard.mock.calls[0]![0] as CustomEvent).detail).toEqual({ pageId: "k-1" });
    expect(takeKnowledgeTarget()).toEqual({ target: { pageId: "k-1" }, at: 1000 });
    expect(takeKnowledgeTarget()).toBeNull();
  });
});
