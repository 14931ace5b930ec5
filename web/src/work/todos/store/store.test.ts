import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Todo } from "../../../lib/api/types";
import { setStorageForTests } from "../../../lib/prefs/storage";
import { memoryStorage } from "../../../lib/prefs/testing";
import { TODO_NOTIFY_KEY } from "../../../lib/storageKeys";
import { readNotifyPrefs } from "./prefs";
import { applyPatch, reorderTodos, todosValue } from "./store";
import { ME, deferred, fakeClient, makeStore, todo } from "./testing";

let stored: Map<string, string>;
beforeEach(() => {
  stored = new Map();
  setStorageForTests(memoryStorage(stored));
});
afterEach(() => setStorageForTests(null));

const later = (t: Todo, iso: string, over: Partial<Todo> = {}) =>
  ({ ...t, ...over, updatedAt: iso }) as Todo;

describe("loading", () => {
  it("keeps the user's top-level to-dos in the list and every known one by id", async () => {
    const api = fakeClient({
      list: async () => [
        todo({ id: "own" }),
        todo({ id: "assigned", ownerId: "m-ana", assigneeId: ME }),
        todo({ id: "one-of-many", ownerId: "m-ana", assigneeIds: ["m-bo", ME] }),
        todo({ id: "sub", parentId: "own" }),
        todo({ id: "theirs", ownerId: "m-ana", assigneeId: "m-bo" }),
      ],
    });
    const { store } = makeStore({ api });
    await store.reload();
    const snap = store.getSnapshot();
    expect(snap.ready).toBe(true);
    expect(snap.list.map((t) => t.id)).toEqual(["own", "assigned", "one-of-many"]);
    expect([...snap.todos.keys()]).toHaveLength(5);
  });

  it("is ready and empty after a failed first load", async () => {
    const { store } = makeStore({
      api: fakeClient({
        list: async () => {
          throw new Error("Can't reach the server.");
        },
      }),
    });
    await store.reload();
    expect(store.getSnapshot()).toMatchObject({ ready: true, list: [] });
  });

  it("keeps a copy that came by event while the list was loading", async () => {
    const answer = deferred<Todo[]>();
    const { store } = makeStore({ api: fakeClient({ list: () => answer.promise }) });
    const loading = store.reload();
    const fresh = later(todo(), "2026-12-16T11:00:00.000Z", { title: "Renamed" });
    store.receive({ type: "todo.updated", todo: fresh });
    answer.resolve([todo()]);
    await loading;
    expect(store.getSnapshot().todos.get("t-1")?.title).toBe("Renamed");
  });

  it("finds the to-dos made from a message, and forgets them when they go", () => {
    const { store } = makeStore();
    store.upsert(todo({ id: "a", source: { messageId: "msg-1" } }));
    store.upsert(todo({ id: "b", source: { messageId: "msg-1" } }));
    store.upsert(todo({ id: "c", source: { messageId: "msg-2" } }));
    expect(store.forMessage("msg-1").map((t) => t.id)).toEqual(["a", "b"]);
    store.receive({ type: "todo.removed", todoId: "a" });
    // Moved to another message: no longer found under the first.
    store.upsert(todo({ id: "b", source: { messageId: "msg-2" } }));
    expect(store.forMessage("msg-1")).toEqual([]);
    expect(store.forMessage("msg-2").map((t) => t.id)).toEqual(["c", "b"]);
  });
});

describe("events", () => {
  it("ignores a copy older than the one it holds", () => {
    const { store } = makeStore();
    store.upsert(later(todo(), "2026-12-16T12:00:00.000Z", { title: "New" }));
    store.receive({ type: "todo.updated", todo: later(todo(), "2026-12-16T11:00:00.000Z") });
    expect(store.getSnapshot().todos.get("t-1")?.title).toBe("New");
  });

  it("keeps a changed to-do in its place in the list, and takes it out once it isn't the user's", () => {
    const { store } = makeStore();
    for (const id of ["a", "b", "c"]) store.upsert(todo({ id }));
    const ids = () => store.getSnapshot().list.map((t) => t.id);
    store.upsert(later(todo({ id: "a" }), "2026-12-16T11:00:00.000Z", { title: "Renamed" }));
    expect(ids()).toEqual(["a", "b", "c"]);
    store.upsert(later(todo({ id: "b" }), "2026-12-16T11:00:00.000Z", { ownerId: "m-ana" }));
    expect(ids()).toEqual(["a", "c"]);
  });

  it("tells listeners once for a burst of changes", async () => {
    const { store } = makeStore();
    let heard = 0;
    store.subscribe(() => heard++);
    for (let i = 0; i < 5; i++) store.upsert(todo({ id: `t-${i}` }));
    await Promise.resolve();
    expect(heard).toBe(1);
    expect(store.getSnapshot().list).toHaveLength(5);
  });

  it.each([
    ["reminder", "reminders", "Reminder", "needsYou", true],
    ["due", "reminders", "To-do due", "needsYou", true],
    ["review", "agents", "Ready for review", "needsYou", false],
    ["blocked", "agents", "An agent is blocked", "needsYou", false],
    ["plan", "agents", "A plan to approve", "needsYou", false],
    ["failed", "agents", "A to-do didn't get done", "error", false],
    ["done", "agents", "To-do done", "agent", false],
    ["suggested", "agents", "Suggested to-do", "message", false],
    ["assigned", "assignments", "Assigned to you", "mention", false],
    ["changed", "assignments", "To-do changed", "message", false],
    ["comment", "comments", "New comment", "message", false],
  ] as const)("a %s notice from someone else", (kind, group, title, sound, flashes) => {
    const on = makeStore();
    const notice = { kind, actorId: "m-ana", text: "Send the invoice" };
    on.store.receive({ type: "todo.updated", todo: todo(), notice });
    expect(on.notified).toEqual([
      { kind: sound, title, body: "Send the invoice", target: { kind: "todos" } },
    ]);
    expect(on.store.getSnapshot().highlighted.has("t-1")).toBe(flashes);

    // With its group turned off it still flashes, but says nothing.
    stored.set(TODO_NOTIFY_KEY, JSON.stringify({ [group]: false }));
    const off = makeStore();
    off.store.receive({ type: "todo.updated", todo: todo(), notice });
    expect(off.notified).toEqual([]);
    expect(off.store.getSnapshot().highlighted.has("t-1")).toBe(flashes);
  });

  it("neither notifies nor flashes for the user's own action, or a kind it doesn't know", () => {
    const { store, notified } = makeStore();
    store.receive({ type: "todo.updated", todo: todo(), notice: { kind: "due", actorId: ME } });
    store.receive({ type: "todo.updated", todo: todo(), notice: { kind: "moved", actorId: "x" } });
    expect(notified).toEqual([]);
    expect(store.getSnapshot().highlighted.size).toBe(0);
    expect(store.getSnapshot().todos.has("t-1")).toBe(true);
  });

  it("opens through the window event until the layout says how, without going round", () => {
    const events: string[] = [];
    const { store } = makeStore({
      openFallback: (id) => {
        events.push(id);
        store.open(id);
      },
    });
    store.open("t-1");
    expect(events).toEqual(["t-1"]);
  });

  it("stops flashing a row once it is opened", () => {
    const { store } = makeStore();
    const opened: string[] = [];
    store.setOpener((id) => opened.push(id));
    store.receive({ type: "todo.updated", todo: todo(), notice: { kind: "reminder" } });
    store.open("t-1");
    expect(opened).toEqual(["t-1"]);
    expect(store.getSnapshot().highlighted.size).toBe(0);
  });
});

describe("preferences", () => {
  it.each([
    ["nothing stored", null, { reminders: true, agents: true, assignments: true, comments: true }],
    [
      "unreadable JSON",
      "{oops",
      { reminders: true, agents: true, assignments: true, comments: true },
    ],
    [
      "some groups, and junk",
      JSON.stringify({ agents: false, comments: "no" }),
      { reminders: true, agents: false, assignments: true, comments: true },
    ],
  ])("reads %s over the defaults", (_, value, prefs) => {
    if (value !== null) stored.set(TODO_NOTIFY_KEY, value);
    expect(readNotifyPrefs()).toEqual(prefs);
  });

  it("stores a choice, and keeps it for the session when storage refuses", () => {
    const { store } = makeStore();
    const prefs = { reminders: false, agents: true, assignments: true, comments: false };
    store.setPrefs(prefs);
    expect(JSON.parse(stored.get(TODO_NOTIFY_KEY)!)).toEqual(prefs);
    setStorageForTests({
      getItem: () => null,
      setItem: () => {
        throw new Error("quota");
      },
      removeItem: () => {},
    });
    store.setPrefs({ ...prefs, agents: false });
    expect(store.getSnapshot().prefs.agents).toBe(false);
  });
});

describe("optimistic update", () => {
  const now = new Date("2026-12-16T15:00:00Z");

  it.each([
    ["an assignee also sets the doers", { assigneeId: "m-ana" }, { assigneeIds: ["m-ana"] }],
    ["no assignee clears the doers", { assigneeId: null }, { assigneeIds: [] }],
    [
      "doers set the assignee to the first",
      { assigneeIds: ["m-bo", "m-ana"] },
      { assigneeId: "m-bo" },
    ],
    ["no doers clear the assignee", { assigneeIds: [] }, { assigneeId: null }],
    ["done notes when", { status: "done" as const }, { completedAt: now.toISOString() }],
  ])("%s", (_, patch, expected) => {
    expect(applyPatch(todo(), patch, now)).toMatchObject({ ...patch, ...expected });
  });

  it("leaves the workflow fields to the server", () => {
    const before = todo({ stage: "todo", statusId: "s-1" });
    const next = applyPatch(
      before,
      { stage: "done", statusId: "s-9", blocked: {}, title: "x" },
      now,
    );
    expect(next).toMatchObject({ stage: "todo", statusId: "s-1", title: "x" });
    expect(next).not.toHaveProperty("blocked");
  });

  it("shows the change at once and takes the server's answer", async () => {
    const answer = deferred<Todo>();
    const { store } = makeStore({ api: fakeClient({ update: () => answer.promise }) });
    store.upsert(todo());
    const saving = store.update("t-1", { title: "Pay it" });
    expect(store.getSnapshot().todos.get("t-1")?.title).toBe("Pay it");
    answer.resolve(later(todo(), "2026-12-16T10:05:00.000Z", { title: "Pay it", unread: false }));
    await saving;
    expect(store.getSnapshot().todos.get("t-1")).toMatchObject({ title: "Pay it", unread: false });
  });

  it("puts the old copy back when the server refuses, and passes the error on", async () => {
    const { store } = makeStore({
      api: fakeClient({
        update: async () => {
          throw new Error("You can't change that.");
        },
      }),
    });
    store.upsert(todo());
    await expect(store.update("t-1", { title: "Pay it" })).rejects.toThrow(
      "You can't change that.",
    );
    expect(store.getSnapshot().todos.get("t-1")?.title).toBe("Send the invoice");
  });

  // The server's newer word, come by event while the change was on its way, stays.
  it.each([
    ["a refusal", false],
    ["a late answer", true],
  ])("%s doesn't overwrite a newer copy from an event", async (_, succeeds) => {
    const answer = deferred<Todo>();
    const { store } = makeStore({ api: fakeClient({ update: () => answer.promise }) });
    store.upsert(todo());
    const saving = store.update("t-1", { title: "Pay it" });
    const newer = later(todo(), "2026-12-16T10:10:00.000Z", { title: "Ana's title" });
    store.receive({ type: "todo.updated", todo: newer });
    if (succeeds) answer.resolve(later(todo(), "2026-12-16T10:05:00.000Z", { title: "Pay it" }));
    else answer.reject(new Error("Try again."));
    await saving.catch(() => {});
    expect(store.getSnapshot().todos.get("t-1")?.title).toBe("Ana's title");
  });

  it("doesn't bring back a to-do removed while the change was on its way", async () => {
    const answer = deferred<Todo>();
    const { store } = makeStore({ api: fakeClient({ update: () => answer.promise }) });
    store.upsert(todo());
    const saving = store.update("t-1", { title: "Pay it" });
    store.receive({ type: "todo.removed", todoId: "t-1" });
    answer.resolve(later(todo(), "2026-12-16T10:05:00.000Z"));
    await saving;
    expect(store.getSnapshot().todos.has("t-1")).toBe(false);
  });
});

describe("create, remove and reorder", () => {
  it("puts a new to-do in the store, and drops a removed one after the server agrees", async () => {
    const { store, api } = makeStore();
    await store.create({ title: "Call Ana" });
    expect(store.getSnapshot().list.map((t) => t.title)).toEqual(["Call Ana"]);
    vi.mocked(api.remove).mockRejectedValueOnce(new Error("Not yours."));
    await expect(store.remove("t-new")).rejects.toThrow("Not yours.");
    expect(store.getSnapshot().todos.has("t-new")).toBe(true);
    await store.remove("t-new");
    expect(store.getSnapshot().todos.has("t-new")).toBe(false);
  });

  it("renumbers at once and restores the positions when the server refuses", async () => {
    const answer = deferred<undefined>();
    const { store, api } = makeStore({
      api: fakeClient({ reorder: vi.fn(() => answer.promise) }),
    });
    store.upsert(todo({ id: "a", position: 0 }));
    store.upsert(todo({ id: "b", position: 1 }));
    store.upsert(todo({ id: "c", position: 2 }));
    const value = () => todosValue(store, api, store.getSnapshot());
    const positions = () =>
      ["a", "b", "c"].map((id) => store.getSnapshot().todos.get(id)?.position);

    const moving = reorderTodos(value(), ["c", "a", "b"]);
    expect(positions()).toEqual([1, 2, 0]);
    expect(api.reorder).toHaveBeenCalledWith(["c", "a", "b"]);
    // Someone else moved "b" meanwhile: the server's copy stays.
    store.receive({
      type: "todo.updated",
      todo: todo({ id: "b", position: 7, updatedAt: "2026-12-16T11:00:00.000Z" }),
    });
    answer.reject(new Error("Try again."));
    await expect(moving).rejects.toThrow("Try again.");
    expect(positions()).toEqual([0, 7, 2]);
  });
});

describe("counts", () => {
  it("counts what needs the user among every known to-do", () => {
    const { store } = makeStore();
    store.upsert(todo({ id: "review", agent: { state: "review" } }));
    store.upsert(todo({ id: "sub", parentId: "p", agent: { state: "failed" } }));
    store.upsert(todo({ id: "working", agent: { state: "working" } }));
    expect(store.counts().needsYouCount).toBe(2);
    store.upsert(todo({ id: "review", status: "done", agent: { state: "review" } }));
    expect(store.counts().needsYouCount).toBe(1);
  });

  it("follows the clock: tomorrow's to-do counts once midnight has passed", () => {
    // 23:50 in New York, the tests' zone.
    const { store, setNow } = makeStore({ now: () => new Date("2026-12-17T04:50:00Z") });
    store.upsert(todo({ id: "tomorrow", dueAt: "2026-12-17T14:00:00Z" }));
    store.upsert(todo({ id: "tonight", dueAt: "2026-12-17T04:55:00Z" }));
    store.upsert(todo({ id: "suggested", dueAt: "2026-12-17T04:55:00Z", suggestion: "pending" }));
    store.upsert(todo({ id: "not mine", ownerId: "m-ana", dueAt: "2026-12-17T04:55:00Z" }));
    expect(store.counts().dueCount).toBe(1);
    setNow("2026-12-17T05:01:00Z");
    expect(store.getSnapshot().dueCount).toBe(2);
  });
});
