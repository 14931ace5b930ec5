import { act, cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  computeNeeds,
  needEntries,
  needSources,
  resetNeedRowsForTests,
} from "../../../activity/needs";
import type { NotificationItem } from "../../../lib/live";
import { mountInWorkspace, restoreFetch } from "../../../messages/actions/testWorkspace";
import { registerTodoNeedRows } from "../needRows";
import { ME, todo } from "./testing";
import { TodosProvider, useTodos, useTodosMaybe } from "./TodosProvider";
import type { TodosValue } from "./types";

let seen: TodosValue | null = null;
function Probe() {
  seen = useTodos();
  return null;
}
const value = () => seen!;

afterEach(() => {
  cleanup();
  restoreFetch();
  resetNeedRowsForTests();
  vi.useRealTimers();
  seen = null;
});

async function mount(list: unknown[], now?: () => Date) {
  const notified: NotificationItem[] = [];
  const mounted = await mountInWorkspace(
    <TodosProvider now={now} notify={(item) => notified.push(item)}>
      <Probe />
    </TodosProvider>,
    { routes: { "GET /api/todos": { json: { todos: list } } } },
  );
  await act(async () => {});
  const loads = () => mounted.fetch.requests.filter((r) => r.url.endsWith("/api/todos")).length;
  const push = async (frame: Record<string, unknown>) => {
    await act(async () => mounted.sockets.last().frame(frame));
  };
  return { ...mounted, notified, loads, push };
}

describe("TodosProvider", () => {
  it("says what's missing outside it, and the second accessor gives nothing", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(() => render(<Probe />)).toThrow("useTodos needs a TodosProvider.");
    let maybe: unknown = "unset";
    function Maybe() {
      maybe = useTodosMaybe();
      return null;
    }
    render(<Maybe />);
    expect(maybe).toBeNull();
  });

  it("loads, follows events and notices, and loads again when back online", async () => {
    const m = await mount([todo({ id: "a" })]);
    expect(value().ready).toBe(true);
    expect(value().list.map((t) => t.id)).toEqual(["a"]);
    await act(async () => m.sockets.last().connect());
    const loadsOnline = m.loads();

    await m.push({
      type: "todo.updated",
      todo: todo({ id: "b", title: "Call Ana" }),
      notice: { kind: "assigned", actorId: "m-ana", text: "Call Ana" },
    });
    await m.push({ type: "todo.removed", todoId: "a" });
    expect(value().list.map((t) => t.id)).toEqual(["b"]);
    expect(m.notified).toEqual([
      { kind: "mention", title: "Assigned to you", body: "Call Ana", target: { kind: "todos" } },
    ]);

    await act(async () => m.sockets.last().drop());
    expect(m.loads()).toBe(loadsOnline);
    await act(async () => m.ws().retryNow());
    await act(async () => m.sockets.last().connect());
    expect(m.loads()).toBe(loadsOnline + 1);
  });

  it("counts what is due by today on a minute tick of its clock", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    // 23:59:30 in New York; the to-do is due at 00:00:10 tomorrow.
    let now = new Date("2026-12-17T04:59:30Z");
    await mount([todo({ dueAt: "2026-12-17T05:00:10Z" })], () => now);
    expect(value().dueCount).toBe(0);
    now = new Date("2026-12-17T05:00:30Z");
    await act(async () => vi.advanceTimersByTime(60_000));
    expect(value().dueCount).toBe(1);
  });

  it("lists what needs the user in Activity, and lets go once it doesn't", async () => {
    const stop = registerTodoNeedRows();
    const review = todo({ id: "r", agent: { state: "review", memberId: "a-scout" } });
    const m = await mount([review, todo({ id: "plain" })]);
    const state = () => m.ws().state;
    expect(needEntries(state(), ME, needSources()).map((e) => e.key)).toEqual(["todo:r"]);
    expect(computeNeeds(state(), ME, needSources()).todos).toBe(1);
    expect(value().needsYouCount).toBe(1);

    await act(async () => m.sockets.last().connect());
    await m.push({ type: "todo.updated", todo: { ...review, status: "done" } });
    expect(computeNeeds(state(), ME, needSources()).todos).toBe(0);
    stop();
  });
});
