// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Me, Todo } from "../lib/api";
import type { LiveEvent, NavigationTarget, Run, WorkspaceState } from "../lib/live";
import { fakeHost } from "./testing";
import { emptyState } from "./trayFixtures";
import { TraySync, type TrayServer } from "./traySync";

const me: Me = { workspace: { id: "w1", name: "Atlas" }, workspaces: [], member: null };

function setup() {
  const host = fakeHost();
  host.answers.set("tray_set_state", () => null);
  let state: WorkspaceState = emptyState();
  const storeListeners = new Set<() => void>();
  const eventListeners = new Set<(e: LiveEvent) => void>();
  const server = {
    runsSince: vi.fn((_since: string) => Promise.resolve([] as Run[])),
    todos: vi.fn(() => Promise.resolve([] as Todo[])),
    decidePermission: vi.fn(() => Promise.resolve(null)),
    approveRun: vi.fn(() => Promise.resolve(null)),
    declineRun: vi.fn(() => Promise.resolve(null)),
  } satisfies TrayServer;
  const navigated: NavigationTarget[] = [];
  const sync = new TraySync({
    host,
    server,
    hostName: () => Promise.resolve("box"),
    navigate: (t) => navigated.push(t),
    source: {
      read: () => ({ state, connection: "online", server: "https://s", me, viewerId: "me" }),
      subscribe: (fn) => {
        storeListeners.add(fn);
        return () => storeListeners.delete(fn);
      },
      onEvent: (fn) => {
        eventListeners.add(fn);
        return () => eventListeners.delete(fn);
      },
    },
  });
  const sent = () =>
    host.calls
      .filter((c) => c.cmd === "tray_set_state")
      .map((c) => c.args!.snapshot as Record<string, unknown>);
  return {
    host,
    server,
    sync,
    sent,
    navigated,
    setState(next: Partial<Parameters<typeof emptyState>[0]>) {
      state = emptyState(next);
      for (const fn of storeListeners) fn();
    },
    event(type: string) {
      for (const fn of eventListeners) fn({ type });
    },
    listening: () => storeListeners.size + eventListeners.size,
  };
}

describe("TraySync", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2026, 2, 4, 10, 30));
  });
  afterEach(() => vi.useRealTimers());

  it("sends the snapshot 250 ms after the last change", async () => {
    const t = setup();
    t.sync.start();
    await vi.advanceTimersByTimeAsync(200);
    t.setState({ conversations: [{ id: "c", kind: "room", name: "c", unread: 1 }] });
    await vi.advanceTimersByTimeAsync(200);
    t.setState({ conversations: [{ id: "c", kind: "room", name: "c", unread: 2 }] });
    await vi.advanceTimersByTimeAsync(249);
    expect(t.sent()).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(t.sent()).toHaveLength(1);
    expect(t.sent()[0]!.unread).toBe(2);
    // Nothing new: nothing more is sent.
    t.setState({ conversations: [{ id: "c", kind: "room", name: "c", unread: 2 }] });
    await vi.advanceTimersByTimeAsync(1_000);
    expect(t.sent()).toHaveLength(1);
  });

  it("fetches today's runs from local midnight, every five minutes and after run events", async () => {
    const t = setup();
    t.sync.start();
    expect(t.server.runsSince).toHaveBeenCalledWith(new Date(2026, 2, 4).toISOString());
    expect(t.server.todos).toHaveBeenCalledTimes(1);
    t.event("run.updated");
    await vi.advanceTimersByTimeAsync(1_000);
    t.event("run.updated");
    await vi.advanceTimersByTimeAsync(1_499);
    expect(t.server.runsSince).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(t.server.runsSince).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(300_000 - 2_500);
    expect(t.server.runsSince).toHaveBeenCalledTimes(3);

    t.event("todo.updated");
    await vi.advanceTimersByTimeAsync(400);
    t.event("todo.created");
    await vi.advanceTimersByTimeAsync(499);
    expect(t.server.todos).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(t.server.todos).toHaveBeenCalledTimes(2);
  });

  it("keeps the last lists when a fetch fails", async () => {
    const t = setup();
    t.server.todos.mockResolvedValueOnce([{ id: "t", title: "t", status: "open" }]);
    t.sync.start();
    await vi.advanceTimersByTimeAsync(250);
    expect(t.sent().at(-1)!.todos).toMatchObject({ open: 1 });
    t.server.todos.mockRejectedValueOnce(new Error("down"));
    t.event("todo.updated");
    await vi.advanceTimersByTimeAsync(1_000);
    expect(t.sent().at(-1)!.todos).toMatchObject({ open: 1 });
  });

  it("keeps the newer list when an older fetch answers last", async () => {
    const t = setup();
    const open = (n: number): Todo[] =>
      Array.from({ length: n }, (_, i) => ({ id: `t${i}`, title: "t", status: "open" }));
    let answerFirst: (todos: Todo[]) => void = () => {};
    t.server.todos.mockReturnValueOnce(new Promise((resolve) => (answerFirst = resolve)));
    t.server.todos.mockResolvedValueOnce(open(2));
    t.sync.start();
    t.event("todo.created");
    await vi.advanceTimersByTimeAsync(500);
    answerFirst(open(1));
    await vi.advanceTimersByTimeAsync(1_000);
    expect(t.server.todos).toHaveBeenCalledTimes(2);
    expect(t.sent().at(-1)!.todos).toMatchObject({ open: 2 });
  });

  it("passes tray actions to the server and navigation to the page", async () => {
    const t = setup();
    t.sync.start();
    t.host.emit("tray:action", { type: "permission", requestId: "p1", decision: "deny" });
    t.host.emit("tray:action", { type: "approval", runId: "r1", approve: true });
    t.host.emit("tray:action", { type: "approval", runId: "r2", approve: false });
    t.host.emit("tray:navigate", { kind: "todos" });
    expect(t.server.decidePermission).toHaveBeenCalledWith("p1", { decision: "deny" });
    expect(t.server.approveRun).toHaveBeenCalledWith("r1");
    expect(t.server.declineRun).toHaveBeenCalledWith("r2");
    expect(t.navigated).toEqual([{ kind: "todos" }]);
  });

  it("ends with the leaving snapshot and stops everything", async () => {
    const t = setup();
    t.sync.start();
    t.sync.stop();
    expect(t.sent()).toEqual([{ signedIn: false, connection: "connecting" }]);
    expect(t.listening()).toBe(0);
    expect(t.host.listeners.get("tray:navigate")!.size).toBe(0);
    await vi.advanceTimersByTimeAsync(600_000);
    expect(t.sent()).toHaveLength(1);
    expect(t.server.runsSince).toHaveBeenCalledTimes(1);
  });

  it("does nothing in a plain browser", async () => {
    const t = setup();
    (t.host as { inShell: boolean }).inShell = false;
    t.sync.start();
    await vi.advanceTimersByTimeAsync(1_000);
    t.sync.stop();
    expect(t.host.calls).toEqual([]);
  });
});
