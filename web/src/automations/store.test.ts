// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ApiError } from "../lib/api/errors";
import { ListenerSet } from "../lib/live";
import { FakePage } from "../lib/live/testing";
import type { LiveEvent } from "../lib/live/types";
import { listError } from "./client";
import { AutomationLists, EVENT_RELOAD_MS, POLL_MS, type ListDeps } from "./store";
import { makeAutomation } from "./testing";
import { automationListsFor } from "./useAutomations";
import type { LiveWorkspace } from "../lib/live/workspace";
import type { Automation } from "./types";

interface Pending {
  roomId: string | null;
  resolve(list: Automation[]): void;
  reject(error: unknown): void;
}

function harness() {
  const asked: Pending[] = [];
  const events = new ListenerSet();
  const page = new FakePage();
  const deps: ListDeps = {
    load: (roomId) =>
      new Promise<Automation[]>((resolve, reject) => asked.push({ roomId, resolve, reject })),
    describeError: (error) =>
      listError(error, { workspace: { name: "Acme" }, capabilities: { features: [] } }),
    page,
    onEvent: (listener) => events.add(listener),
  };
  const lists = new AutomationLists(deps);
  return {
    lists,
    asked,
    emit: (event: LiveEvent) => events.emit(event),
    focus: () => page.fire("focus"),
    /** Answers the oldest open load. */
    answer: async (list: Automation[]) => {
      asked.shift()!.resolve(list);
      await Promise.resolve();
    },
  };
}

const withLastRun = (id: string, runId: string) =>
  makeAutomation({ id, lastRun: { id: `rec-${id}`, runId, status: "pending", createdAt: "" } });
const runUpdated = (id: string, status: string): LiveEvent => ({
  type: "run.updated",
  run: { id, status, agentMemberId: "agent-1" },
});
const marker = (roomId: string, event = "automation_run"): LiveEvent => ({
  type: "message.created",
  message: { id: "m", roomId, body: "", system: { event } },
});

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("the automations list", () => {
  it("loads on first watch, polls every 30 s and on focus, and stops when unwatched", async () => {
    const h = harness();
    const list = h.lists.of(null);
    const off = list.subscribe(() => {});
    expect(h.asked).toHaveLength(1);
    await h.answer([makeAutomation()]);
    expect(list.getSnapshot()).toMatchObject({ loaded: true, error: null });

    vi.advanceTimersByTime(POLL_MS - 1);
    expect(h.asked).toHaveLength(0);
    vi.advanceTimersByTime(1);
    expect(h.asked).toHaveLength(1);
    h.focus();
    expect(h.asked).toHaveLength(2);

    off();
    vi.advanceTimersByTime(POLL_MS * 3);
    h.focus();
    expect(h.asked).toHaveLength(2);
  });

  it("shares one list and one poll between the page and the sidebar entry", () => {
    const h = harness();
    const page = h.lists.of(null);
    expect(h.lists.of(null)).toBe(page);
    page.subscribe(() => {});
    h.lists.of(null).subscribe(() => {});
    vi.advanceTimersByTime(POLL_MS);
    expect(h.asked.map((p) => p.roomId)).toEqual([null, null]);
    h.lists.of("r1").subscribe(() => {});
    expect(h.asked.map((p) => p.roomId)).toEqual([null, null, "r1"]);
  });

  it("reloads 400 ms after the last event that concerns it", async () => {
    const h = harness();
    const list = h.lists.of(null);
    list.subscribe(() => {});
    await h.answer([withLastRun("a1", "run-1")]);

    // None of these concern it.
    h.emit(runUpdated("run-1", "running"));
    h.emit(runUpdated("run-other", "succeeded"));
    h.emit(marker("r1", "member_joined"));
    h.emit({ type: "message.created", message: null });
    h.emit({ type: "run.updated", run: "bad" });
    vi.advanceTimersByTime(EVENT_RELOAD_MS * 2);
    expect(h.asked).toHaveLength(0);

    h.emit(runUpdated("run-1", "succeeded"));
    vi.advanceTimersByTime(300);
    h.emit(marker("r7"));
    vi.advanceTimersByTime(EVENT_RELOAD_MS - 1);
    expect(h.asked).toHaveLength(0);
    vi.advanceTimersByTime(1);
    expect(h.asked).toHaveLength(1);
  });

  it.each(["succeeded", "failed", "cancelled", "declined"])(
    "reloads when a listed last run has %s",
    async (status) => {
      const h = harness();
      h.lists.of(null).subscribe(() => {});
      await h.answer([withLastRun("a1", "run-1")]);
      h.emit(runUpdated("run-1", status));
      vi.advanceTimersByTime(EVENT_RELOAD_MS);
      expect(h.asked).toHaveLength(1);
    },
  );

  it("follows only its own room's run markers", async () => {
    const h = harness();
    h.lists.of("r1").subscribe(() => {});
    await h.answer([]);
    h.emit(marker("r2"));
    vi.advanceTimersByTime(EVENT_RELOAD_MS);
    expect(h.asked).toHaveLength(0);
    h.emit(marker("r1"));
    vi.advanceTimersByTime(EVENT_RELOAD_MS);
    expect(h.asked).toHaveLength(1);
  });

  it("shows the latest answer: an older one arriving late is dropped", async () => {
    const h = harness();
    const list = h.lists.of(null);
    list.subscribe(() => {});
    h.focus();
    const [first, second] = h.asked;
    second!.resolve([makeAutomation({ id: "new" })]);
    await Promise.resolve();
    first!.resolve([makeAutomation({ id: "old" })]);
    await Promise.resolve();
    expect(list.getSnapshot().automations.map((a) => a.id)).toEqual(["new"]);
  });

  it("words a failure by the missing-feature rule and empties the list", async () => {
    const h = harness();
    const list = h.lists.of(null);
    list.subscribe(() => {});
    await h.answer([makeAutomation()]);
    h.focus();
    h.asked.shift()!.reject(new ApiError("Not found.", 404));
    await Promise.resolve();
    expect(list.getSnapshot()).toEqual({
      automations: [],
      error: "This needs a newer Pellmora server (Acme's is out of date).",
      loaded: true,
    });
    h.focus();
    h.asked.shift()!.reject(new ApiError("Database is down.", 500));
    await Promise.resolve();
    expect(list.getSnapshot().error).toBe("Database is down.");
  });

  it("puts a saved automation into every list it belongs in, over older answers", async () => {
    const h = harness();
    const all = h.lists.of(null);
    const r1 = h.lists.of("r1");
    const r2 = h.lists.of("r2");
    [all, r1, r2].forEach((l) => l.subscribe(() => {}));
    await h.answer([makeAutomation({ id: "a1", name: "Old" })]);
    await h.answer([makeAutomation({ id: "a1", name: "Old" })]);
    await h.answer([]);

    h.focus();
    h.lists.put(makeAutomation({ id: "a1", name: "Renamed" }));
    h.lists.put(makeAutomation({ id: "a2", roomId: "r2" }));
    expect(all.getSnapshot().automations.map((a) => a.name)).toEqual(["Renamed", "Morning digest"]);
    expect(r1.getSnapshot().automations.map((a) => a.id)).toEqual(["a1"]);
    expect(r2.getSnapshot().automations.map((a) => a.id)).toEqual(["a2"]);

    // Loads asked before the change answer what was there before it.
    for (const pending of h.asked.splice(0)) pending.resolve([]);
    await Promise.resolve();
    expect(all.getSnapshot().automations).toHaveLength(2);

    h.lists.remove("a1");
    expect(all.getSnapshot().automations.map((a) => a.id)).toEqual(["a2"]);
    expect(r1.getSnapshot().automations).toEqual([]);
  });

  it("watches a run started here before the list knows it", async () => {
    const h = harness();
    h.lists.of(null).subscribe(() => {});
    await h.answer([makeAutomation({ id: "a1" })]);
    h.lists.noteRun("a1", "run-7");
    h.emit(runUpdated("run-7", "failed"));
    vi.advanceTimersByTime(EVENT_RELOAD_MS);
    expect(h.asked).toHaveLength(1);

    // A saved automation's last run is remembered as well.
    h.lists.put(withLastRun("a1", "run-8"));
    h.emit(runUpdated("run-8", "succeeded"));
    vi.advanceTimersByTime(EVENT_RELOAD_MS);
    expect(h.asked).toHaveLength(2);
  });

  it("cancels a pending event reload when the last view goes", async () => {
    const h = harness();
    const off = h.lists.of(null).subscribe(() => {});
    await h.answer([withLastRun("a1", "run-1")]);
    h.emit(runUpdated("run-1", "succeeded"));
    off();
    vi.advanceTimersByTime(EVENT_RELOAD_MS);
    h.emit(runUpdated("run-1", "succeeded"));
    vi.advanceTimersByTime(EVENT_RELOAD_MS);
    expect(h.asked).toHaveLength(0);
  });
});

describe("the workspace's lists", () => {
  it("load through the workspace's current client and word failures for its server", async () => {
    const events = new ListenerSet();
    const page = new FakePage();
    const calls: string[] = [];
    const live = {
      api: {
        call: async (method: string, path: string) => {
          calls.push(`${method} ${path}`);
          throw new ApiError("Not found.", 404);
        },
      },
      store: { currentWorkspace: { name: "Acme", capabilities: { features: [] } } },
      page,
      onWorkspaceEvent: (listener: (event: LiveEvent) => void) => events.add(listener),
    } as unknown as LiveWorkspace;
    const lists = automationListsFor(live);
    expect(automationListsFor(live)).toBe(lists);
    const list = lists.of("r1");
    list.subscribe(() => {});
    await vi.waitFor(() => expect(list.getSnapshot().loaded).toBe(true));
    expect(calls).toEqual(["GET /api/automations?roomId=r1"]);
    expect(list.getSnapshot().error).toBe(
      "This needs a newer Pellmora server (Acme's is out of date).",
    );
    events.emit(marker("r1"));
    vi.advanceTimersByTime(EVENT_RELOAD_MS);
    expect(calls).toHaveLength(2);
  });
});
