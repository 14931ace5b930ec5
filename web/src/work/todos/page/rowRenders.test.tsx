// Render counting: each row's render builds its chips once, so the chips spy counts row renders.
import { act, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ME, mountInWorkspace, restoreFetch } from "../../../messages/actions/testWorkspace";
import type { TodoRecord } from "../parts/model";
import { fakeTodos } from "../parts/testing";
import * as chips from "./chips";
import { TodosPage } from "./TodosPage";

vi.mock("./chips", async (original) => {
  const real = await original<typeof chips>();
  return { ...real, rowChips: vi.fn(real.rowChips) };
});

const NOW = new Date(2026, 11, 16, 14, 0);
const now = () => NOW;
const at = (d: number) => new Date(2026, 11, d, 12).toISOString();

// Rows in every section the page shows open: dated, undated, overdue, with an agent.
const todos: TodoRecord[] = Array.from({ length: 120 }, (_, i) => ({
  id: `t${i}`,
  title: `Task ${i}`,
  status: "open",
  ownerId: ME.id,
  dueAt: i % 3 === 0 ? null : at(10 + (i % 12)),
  agent: i % 10 === 0 ? { memberId: "a-scout", state: "working" } : null,
  updatedAt: "1",
}));

afterEach(restoreFetch);

const rendered = () => vi.mocked(chips.rowChips).mock.calls.map(([t]) => t.id);

async function mountPage() {
  const store = fakeTodos(todos, ME.id);
  await mountInWorkspace(
    <store.Provider>
      <TodosPage now={now} />
    </store.Provider>,
  );
  await act(async () => {});
  vi.mocked(chips.rowChips).mockClear();
  return store;
}

const rowIds = () =>
  screen
    .getAllByRole("listitem")
    .filter((el) => el.classList.contains("td-row"))
    .map((el) => el.getAttribute("aria-label")!.replace("Task ", "t"));

describe("TodosPage rendering", () => {
  it.each<[string, Partial<TodoRecord>]>([
    ["a rename", { title: "Renamed" }],
    ["a higher priority", { priority: "high" }],
    ["a new label", { labels: ["Ops"] }],
  ])("re-renders only the changed row on %s", async (_, change) => {
    const store = await mountPage();
    await act(async () => store.value.upsert({ ...store.get("t1")!, ...change, updatedAt: "2" }));
    expect(rendered()).toEqual(["t1"]);
    expect(screen.getByRole("listitem", { name: change.title ?? "Task 1" })).toBeTruthy();
  });

  it("updates the counts, and re-renders none of the rows above one that leaves for Done", async () => {
    const store = await mountPage();
    expect(screen.getByText("120 open · 40 due today or overdue")).toBeTruthy();
    const before = rowIds();
    await act(async () =>
      store.value.upsert({ ...store.get("t1")!, status: "done", completedAt: at(16) }),
    );
    // Rows below it move up a place, which their position attribute says.
    const below = before.slice(before.indexOf("t1") + 1);
    expect(rendered().sort()).toEqual(below.sort());
    expect(screen.getByText("119 open · 39 due today or overdue")).toBeTruthy();
  });
});
