// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { AppsList, QUIET_RELOAD_MS } from "./list";
import { makeApp } from "./testing";
import type { App } from "./types";

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

describe("the apps list", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("is empty and loaded without the feature, and asks nothing", () => {
    const load = vi.fn(async () => [makeApp()]);
    const list = new AppsList(load);
    list.setEnabled(false);
    expect(list.getSnapshot()).toEqual({ apps: [], loaded: true });
    list.onEvent({ type: "app.changed", appId: "app-1" });
    vi.advanceTimersByTime(QUIET_RELOAD_MS);
    expect(load).not.toHaveBeenCalled();
  });

  it("keeps the newer answer when an older one arrives last", async () => {
    const first = deferred<App[]>();
    const second = deferred<App[]>();
    const load = vi.fn().mockReturnValueOnce(first.promise).mockReturnValueOnce(second.promise);
    const list = new AppsList(load);
    list.setEnabled(true);
    const again = list.refresh();
    second.resolve([makeApp({ id: "new" })]);
    await again;
    first.resolve([makeApp({ id: "old" })]);
    await first.promise;
    await Promise.resolve();
    expect(list.getSnapshot().apps.map((a) => a.id)).toEqual(["new"]);
  });

  it("drops a removed app at once, then reloads after a quiet", async () => {
    const load = vi.fn(async () => [makeApp({ id: "a" }), makeApp({ id: "b" })]);
    const list = new AppsList(load);
    list.setEnabled(true);
    await vi.waitFor(() => expect(list.getSnapshot().loaded).toBe(true));
    load.mockResolvedValue([makeApp({ id: "b" })]);
    list.onEvent({ type: "app.removed", appId: "a" });
    expect(list.getSnapshot().apps.map((a) => a.id)).toEqual(["b"]);
    expect(load).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(QUIET_RELOAD_MS);
    expect(load).toHaveBeenCalledTimes(2);
  });

  it.each(["app.changed", "app.removed", "conversation.removed"])(
    "reloads once after %s events fall quiet",
    async (type) => {
      const load = vi.fn(async () => [] as App[]);
      const list = new AppsList(load);
      list.setEnabled(true);
      expect(load).toHaveBeenCalledTimes(1);
      list.onEvent({ type, appId: "x", conversationId: "r" });
      vi.advanceTimersByTime(QUIET_RELOAD_MS - 1);
      list.onEvent({ type, appId: "x", conversationId: "r" });
      vi.advanceTimersByTime(QUIET_RELOAD_MS - 1);
      expect(load).toHaveBeenCalledTimes(1);
      vi.advanceTimersByTime(1);
      expect(load).toHaveBeenCalledTimes(2);
    },
  );

  it("ignores other events and keeps the list when a reload fails", async () => {
    const onError = vi.fn();
    const load = vi.fn(async () => [makeApp()]);
    const list = new AppsList(load, onError);
    list.setEnabled(true);
    await vi.waitFor(() => expect(list.getSnapshot().apps).toHaveLength(1));
    list.onEvent({ type: "message.created" });
    vi.advanceTimersByTime(QUIET_RELOAD_MS);
    expect(load).toHaveBeenCalledTimes(1);
    load.mockRejectedValue(new Error("offline"));
    await list.refresh();
    expect(list.getSnapshot().apps).toHaveLength(1);
    expect(onError).toHaveBeenCalledWith(new Error("offline"));
  });

  it("folds in an action's answer, and takes out an archived one", () => {
    const list = new AppsList(async () => []);
    list.put(makeApp({ id: "a", name: "One" }));
    list.put(makeApp({ id: "a", name: "Two" }));
    expect(list.getSnapshot().apps.map((a) => a.name)).toEqual(["Two"]);
    list.put(makeApp({ id: "a", archivedAt: "2026-12-02T00:00:00Z" }));
    expect(list.getSnapshot().apps).toEqual([]);
  });
});
