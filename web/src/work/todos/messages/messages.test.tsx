import { act, cleanup, fireEvent, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Todo } from "../../../lib/api/types";
import { MessageSlotsProvider } from "../../../messages/slots";
import { SpecialBody } from "../../../messages/row/RowBody";
import { mountInWorkspace, msg, restoreFetch } from "../../../messages/actions/testWorkspace";
import { TodosProvider } from "../store";
import { ME, todo } from "../store/testing";
import { todoTitleOf } from "./logic";
import { TodoMarker, TodoToggle } from "./parts";
import { useTodoMessageSlots } from "./slots";
import { runToggle, toggleMove, type ToggleDeps } from "./toggle";

afterEach(() => {
  cleanup();
  restoreFetch();
  vi.useRealTimers();
});

describe("a message's to-do title", () => {
  const long = "word ".repeat(30);
  it.each([
    ["plain text", "Ship it on **Friday**", "Ship it on Friday"],
    [
      "code blocks dropped, inline code kept",
      "Run `make`:\n```\nmake all\n```\nthen tell me",
      "Run make: then tell me",
    ],
    ["link text kept", "See [the plan](https://x.example/p) first", "See the plan first"],
    ["exactly 120 stays", "a".repeat(120), "a".repeat(120)],
    ["over 120 is cut to 119 and …", "a".repeat(121), `${"a".repeat(119)}…`],
    ["a cut never ends in a space", long, `${long.slice(0, 119).trimEnd()}…`],
  ])("%s", (_, body, title) => {
    expect(todoTitleOf({ body })).toBe(title);
  });

  it.each([
    ["the first named attachment", [{ id: "f" }, { name: "plan.pdf" }], "Look at plan.pdf"],
    ["nothing to name", [], "Follow up"],
  ])("an empty body names %s", (_, attachments, title) => {
    expect(todoTitleOf({ body: " ``` \ncode\n``` ", attachments })).toBe(title);
  });
});

function fakeDeps(fromMessage: readonly Todo[]) {
  const toast = vi.fn();
  const todos = {
    forMessage: vi.fn(() => [...fromMessage]),
    create: vi.fn(async (fields: { title: string }) => todo({ id: "t-new", ...fields })),
    remove: vi.fn(async () => {}),
    open: vi.fn(),
  };
  const deps: ToggleDeps = { todos, meId: ME, toast };
  return { deps, todos, toast };
}

describe("the Add to-do toggle", () => {
  const m = msg({ id: "msg-1", body: "Call the bank" });

  it.each([
    ["no open to-do", [todo({ status: "done" })], "add"],
    ["a plain to-do of mine", [todo()], "remove"],
    ["someone else's", [todo({ ownerId: "m-ana" })], "open"],
    ["assigned", [todo({ assigneeId: "m-ana" })], "open"],
    ["assigned the newer way", [todo({ assigneeIds: ["m-ana"] })], "open"],
    ["with an agent", [todo({ agent: { memberId: "a-1", state: "working" } })], "open"],
    ["with sub-tasks", [todo({ subtasks: { total: 2, done: 0 } })], "open"],
    ["with notes", [todo({ notes: "Ask for Ana" })], "open"],
    ["with blank notes", [todo({ notes: "  " })], "remove"],
    ["mine beside someone else's", [todo({ id: "x", ownerId: "m-ana" }), todo()], "remove"],
  ])("%s", (_, fromMessage, move) => {
    expect(toggleMove(m, fakeDeps(fromMessage).deps)).toBe(move);
  });

  it("adds with the title and the message, and offers to open it", async () => {
    const { deps, todos, toast } = fakeDeps([]);
    todos.create.mockResolvedValueOnce(todo({ id: "t-9", visibility: "project" }));
    await runToggle(m, deps);
    expect(todos.create).toHaveBeenCalledWith({ title: "Call the bank", sourceMessageId: "msg-1" });
    expect(toast).toHaveBeenCalledWith(
      "Added to your to-dos. Everyone in its project can see it.",
      expect.objectContaining({ action: "Open" }),
    );
    toast.mock.calls[0]![1].onAction();
    expect(todos.open).toHaveBeenCalledWith("t-9");
  });

  it("removes a plain one, and Undo makes it again as it was", async () => {
    const mine = todo({
      id: "t-1",
      title: "Call the bank soon",
      dueAt: "2026-12-18T14:00:00Z",
      allDay: false,
      priority: "high",
      visibility: "private",
      labels: ["money"],
    });
    const { deps, todos, toast } = fakeDeps([mine]);
    await runToggle(m, deps);
    expect(todos.remove).toHaveBeenCalledWith("t-1");
    expect(toast).toHaveBeenCalledWith(
      "Removed from your to-dos",
      expect.objectContaining({ action: "Undo" }),
    );
    toast.mock.calls[0]![1].onAction();
    await vi.waitFor(() => expect(todos.create).toHaveBeenCalled());
    expect(todos.create).toHaveBeenCalledWith({
      title: "Call the bank soon",
      sourceMessageId: "msg-1",
      dueAt: "2026-12-18T14:00:00Z",
      allDay: false,
      priority: "high",
      visibility: "private",
    });
  });

  it("opens rather than deletes someone's work", async () => {
    const { deps, todos } = fakeDeps([todo({ assigneeId: "m-ana" })]);
    await runToggle(m, deps);
    expect(todos.open).toHaveBeenCalledWith("t-1");
    expect(todos.remove).not.toHaveBeenCalled();
  });

  it.each([
    ["adding", [] as Todo[], "create"],
    ["removing", [todo()], "remove"],
  ] as const)("says why %s failed", async (_, fromMessage, call) => {
    const { deps, todos, toast } = fakeDeps(fromMessage);
    todos[call].mockRejectedValueOnce(new Error("The server said no."));
    await runToggle(m, deps);
    expect(toast).toHaveBeenCalledWith("The server said no.", { tone: "danger" });
  });
});

describe("in a message row", () => {
  // Wednesday 16 December 2026, 10:00 in New York.
  const NOW = new Date("2026-12-16T15:00:00Z");

  async function mount(todos: Todo[], extra: Record<string, unknown> = {}) {
    vi.useFakeTimers({ toFake: ["Date"], now: NOW });
    const m = msg({ id: "msg-1", body: "Call the bank" });
    const mounted = await mountInWorkspace(
      <TodosProvider>
        <TodoToggle message={m} />
        <TodoMarker message={m} />
      </TodosProvider>,
      { routes: { "GET /api/todos": { json: { todos } }, ...extra } },
    );
    await act(async () => {});
    return mounted;
  }

  it.each([
    [
      "mine, due tomorrow",
      todo({ source: { messageId: "msg-1" }, dueAt: "2026-12-17T14:00:00Z" }),
      "In your to-dos· Due Tomorrow 9:00 AM",
      false,
    ],
    [
      "assigned to me, overdue",
      todo({
        ownerId: "m-ana",
        assigneeId: ME,
        source: { messageId: "msg-1" },
        dueAt: "2026-12-15T14:00:00Z",
      }),
      "Assigned to you· Overdue · Yesterday 9:00 AM",
      true,
    ],
    [
      "with an agent in review, due today",
      todo({
        source: { messageId: "msg-1" },
        dueAt: "2026-12-16T20:00:00Z",
        agent: { memberId: "a-scout", state: "review" },
      }),
      "In your to-dos· Ready for review",
      false,
    ],
  ])("marks a message with a to-do %s", async (_, t, text, overdue) => {
    await mount([t]);
    const marker = screen.getByText((_, el) => el?.classList.contains("td-marker") ?? false);
    expect(marker.textContent).toBe(text);
    expect(marker.hasAttribute("data-overdue")).toBe(overdue);
    expect(
      screen.getByRole("button", { name: "In your to-dos" }).getAttribute("aria-pressed"),
    ).toBe("true");
  });

  it("adds from the hover button, and the marker appears at once", async () => {
    const made = todo({ id: "t-5", title: "Call the bank", source: { messageId: "msg-1" } });
    const { fetch } = await mount([], { "POST /api/todos": { json: { todo: made } } });
    expect(screen.queryByText("In your to-dos")).toBeNull();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Add to-do" })));
    const posted = fetch.requests.find((r) => r.method === "POST");
    expect(posted?.body).toEqual({ title: "Call the bank", sourceMessageId: "msg-1" });
    expect(screen.getByText("Added to your to-dos.")).toBeTruthy();
    const on = screen.getAllByRole("button", { name: "In your to-dos" });
    expect(on.map((b) => b.getAttribute("aria-pressed"))).toEqual(["true", null]);
  });
});

describe("the slots", () => {
  it("draw a task card sent without its block, and open it by id", async () => {
    const opened: unknown[] = [];
    const listen = (e: Event) => opened.push((e as CustomEvent).detail);
    window.addEventListener("pellmora:open-todos", listen);
    function Row() {
      const slots = useTodoMessageSlots();
      return (
        <MessageSlotsProvider value={slots}>
          <SpecialBody
            kind="taskCard"
            message={msg({
              taskCard: { id: "t-3", title: "Fix the deploy script", stage: "doing" },
            })}
          />
        </MessageSlotsProvider>
      );
    }
    await mountInWorkspace(
      <TodosProvider>
        <Row />
      </TodosProvider>,
      { routes: { "GET /api/todos": { json: { todos: [] } } } },
    );
    const title = await screen.findByRole("button", { name: "Fix the deploy script" });
    fireEvent.click(title);
    window.removeEventListener("pellmora:open-todos", listen);
    expect(opened).toEqual([{ id: "t-3" }]);
  });

  it("leave rows alone outside a to-dos provider", async () => {
    let slots: ReturnType<typeof useTodoMessageSlots> | null = null;
    function Probe() {
      slots = useTodoMessageSlots();
      return null;
    }
    await mountInWorkspace(<Probe />);
    expect(slots).toEqual({});
  });
});
