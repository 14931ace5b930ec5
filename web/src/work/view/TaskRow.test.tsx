import { act, cleanup, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { Todo } from "../../lib/api/types";
import type { FakeRoutes } from "../../lib/api/testing";
import { mountInWorkspace, restoreFetch } from "../../messages/actions/testWorkspace";
import { OPEN_TODOS_EVENT } from "../../desktop/navigation";
import type { WorkItem } from "../todos/client";
import { TodosProvider } from "../todos/store";
import { todo } from "../todos/store/testing";
import { setOpenTaskId } from "./openTask";
import { TaskRow } from "./TaskRow";

const NOW = new Date(2026, 11, 16, 10, 0);

afterEach(() => {
  cleanup();
  restoreFetch();
  setOpenTaskId(null);
});

async function mount(item: WorkItem, routes: FakeRoutes = {}) {
  const reload = vi.fn();
  const drop = vi.fn();
  const mounted = await mountInWorkspace(
    <TodosProvider>
      <TaskRow item={item} now={NOW} projectId={null} reload={reload} drop={drop} />
    </TodosProvider>,
    {
      routes: {
        "GET /api/todos": { json: { todos: [item.task] } },
        "PATCH /api/todos/t-1": ({ body }) => ({ json: { ...item.task, ...(body as object) } }),
        ...routes,
      },
    },
  );
  await act(async () => {});
  const sent = (method: string, path: string) =>
    mounted.fetch.requests
      .filter((r) => r.method === method && new URL(r.url).pathname === path)
      .map((r) => r.body);
  return { ...mounted, reload, drop, sent };
}

const task = (fields: Partial<Todo> = {}) => todo({ id: "t-1", title: "Ship it", ...fields });

describe("the task row", () => {
  it.each([
    ["a task", {}, "Done: Ship it"],
    [
      "a repeating task",
      { recurrence: { freq: "daily" } },
      "Done for now: “Ship it” comes round again",
    ],
  ])("marks %s done with a toast that undoes it", async (_, fields, toast) => {
    const m = await mount({ task: task(fields) });
    await userEvent.click(screen.getByRole("button", { name: "Mark done: Ship it" }));
    const shown = await screen.findByText(toast);
    await waitFor(() => expect(m.sent("PATCH", "/api/todos/t-1")).toEqual([{ status: "done" }]));
    await userEvent.click(
      within(shown.closest("[role=status]")!).getByRole("button", { name: "Undo" }),
    );
    await waitFor(() =>
      expect(m.sent("PATCH", "/api/todos/t-1")).toEqual([{ status: "done" }, { status: "open" }]),
    );
  });

  it("says nothing when Undo fails", async () => {
    let calls = 0;
    await mount(
      { task: task() },
      {
        "PATCH /api/todos/t-1": () =>
          ++calls === 1
            ? { json: task({ status: "done" }) }
            : { status: 409, json: { error: "It moved on." } },
      },
    );
    await userEvent.click(screen.getByRole("button", { name: "Mark done: Ship it" }));
    await userEvent.click(await screen.findByRole("button", { name: "Undo" }));
    await waitFor(() => expect(calls).toBe(2));
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("reopens a done task", async () => {
    const m = await mount({ task: task({ status: "done" }) });
    await userEvent.click(screen.getByRole("button", { name: "Reopen: Ship it" }));
    await waitFor(() => expect(m.sent("PATCH", "/api/todos/t-1")).toEqual([{ status: "open" }]));
  });

  it("shows the status chip, marks the open task and opens it", async () => {
    await mount({ task: task({ stage: "review" }), statusName: "QA" });
    const row = screen.getByRole("listitem", { name: "Ship it" });
    expect(within(row).getByText("QA")).toBeInTheDocument();
    expect(row).not.toHaveAttribute("aria-current");
    act(() => setOpenTaskId("t-1"));
    expect(row).toHaveAttribute("aria-current", "true");

    const opened: unknown[] = [];
    const listen = (e: Event) => opened.push((e as CustomEvent).detail);
    window.addEventListener(OPEN_TODOS_EVENT, listen);
    await userEvent.click(within(row).getByText("Ship it"));
    window.removeEventListener(OPEN_TODOS_EVENT, listen);
    expect(opened).toEqual([{ id: "t-1" }]);
  });

  it("shows an unread dot and a need as a warning badge", async () => {
    await mount({ task: task({ unread: true }), needsYou: "review" });
    expect(screen.getByRole("img", { name: "Changed since you looked" })).toBeInTheDocument();
    expect(screen.getByText("Review it")).toHaveClass("pm-badge--warning");
  });

  it("decides a pending suggestion and can't be ticked", async () => {
    const m = await mount(
      { task: task({ suggestion: "pending", suggestedBy: "a-scout" }) },
      { "POST /api/todos/t-1/suggestion": { json: {} } },
    );
    expect(screen.getByRole("button", { name: "Mark done: Ship it" })).toBeDisabled();
    expect(screen.getByText("Suggested by ✦ Scout")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Dismiss" }));
    await waitFor(() => expect(m.reload).toHaveBeenCalled());
    expect(m.sent("POST", "/api/todos/t-1/suggestion")).toEqual([{ keep: false }]);
    expect(m.drop).toHaveBeenCalledWith("t-1");
  });

  it("asks for the approval of a run by who asked, and decides it", async () => {
    const m = await mount(
      {
        task: task({ agent: { memberId: "a-scout", state: "working", run: { id: "r-1" } } }),
        needsYou: "approve",
      },
      {
        "GET /api/approvals": {
          json: [{ run: { id: "r-1", agentMemberId: "a-scout", requestedBy: "m-other" } }],
        },
        "POST /api/runs/r-1/approve": { json: {} },
      },
    );
    expect(
      await screen.findByRole("listitem", { name: "Tomás Ruiz asks Scout: Ship it" }),
    ).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Decline" })).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Approve" }));
    await waitFor(() => expect(m.reload).toHaveBeenCalled());
    expect(m.sent("POST", "/api/runs/r-1/approve")).toHaveLength(1);
  });
});
