import { act, fireEvent, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it } from "vitest";
import { AGENT, ME, mountInWorkspace, restoreFetch } from "../../../messages/actions/testWorkspace";
import type { TodoRecord } from "../parts/model";
import { fakeTodos } from "../parts/testing";
import { TodosPage } from "./TodosPage";

const NOW = new Date(2026, 11, 16, 14, 0);
const now = () => NOW;
const at = (d: number, h = 12) => new Date(2026, 11, d, h).toISOString();
const todo = (id: string, over: Partial<TodoRecord> = {}): TodoRecord => ({
  id,
  title: id,
  status: "open",
  ownerId: ME.id,
  ...over,
});

afterEach(restoreFetch);

async function mount(todos: TodoRecord[]) {
  const store = fakeTodos(todos, ME.id);
  await mountInWorkspace(
    <store.Provider>
      <TodosPage now={now} />
    </store.Provider>,
  );
  return store;
}

const section = (title: string) =>
  screen.getByRole("heading", { name: title }).closest(".td-section") as HTMLElement;
const rowTitles = () =>
  screen
    .queryAllByRole("listitem")
    .filter((el) => el.classList.contains("td-row"))
    .map((el) => el.getAttribute("aria-label"));

function dataTransfer() {
  const data = new Map<string, string>();
  return {
    get types() {
      return [...data.keys()];
    },
    setData: (type: string, value: string) => void data.set(type, value),
    getData: (type: string) => data.get(type) ?? "",
    dropEffect: "none",
    effectAllowed: "all",
  };
}

function drag(from: string, onto: string) {
  const dt = dataTransfer();
  fireEvent.dragStart(screen.getByRole("listitem", { name: from }), { dataTransfer: dt });
  const target = screen.getByRole("listitem", { name: onto });
  fireEvent.dragOver(target, { dataTransfer: dt });
  fireEvent.drop(target, { dataTransfer: dt });
}

describe("TodosPage", () => {
  it("puts a to-do due next week with a working agent under With agents, with the counts above", async () => {
    await mount([
      todo("Ship the release", { dueAt: at(23), agent: { memberId: AGENT.id, state: "working" } }),
      todo("Renew passport", { dueAt: at(24) }),
      todo("Pay rent", { dueAt: at(10) }),
      todo("Old thing", { status: "done", completedAt: at(1) }),
    ]);
    expect(screen.getByText("3 open · 1 due today or overdue")).toBeTruthy();
    expect(within(section("With agents")).getByText("1")).toBeTruthy();
    expect(rowTitles()).toEqual(["Pay rent", "Renew passport", "Ship the release"]);
    // Done starts folded, and opens.
    await userEvent.click(screen.getByRole("button", { name: /^Done/ }));
    expect(rowTitles()).toContain("Old thing");
  });

  it("filters, and clears the filters", async () => {
    await mount([
      todo("With bot", { agent: { memberId: AGENT.id, state: "working" }, labels: ["Ops"] }),
      todo("Alone", { labels: ["ops", "Home"], priority: "high" }),
    ]);
    expect(screen.queryByRole("button", { name: "Clear filters" })).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "With agents" }));
    expect(rowTitles()).toEqual(["With bot"]);
    await userEvent.click(screen.getByRole("button", { name: "Clear filters" }));
    expect(rowTitles()).toEqual(["Alone", "With bot"]);
    // Labels are offered once each, whatever their case.
    expect(screen.getAllByRole("button", { name: /^ops$/i })).toHaveLength(1);
    await userEvent.click(screen.getByRole("button", { name: "Home" }));
    expect(rowTitles()).toEqual(["Alone"]);
  });

  it("reorders undated rows by dragging, and puts them back when the server refuses", async () => {
    const store = await mount([
      todo("a", { position: 0 }),
      todo("b", { position: 1 }),
      todo("c", { position: 2 }),
      todo("theirs", { ownerId: "someone", assigneeIds: [ME.id], position: 3 }),
    ]);
    expect(screen.getByRole("listitem", { name: "theirs" }).getAttribute("draggable")).not.toBe(
      "true",
    );
    await act(async () => drag("c", "a"));
    expect(store.api.reorder).toHaveBeenCalledWith(["c", "a", "b", "theirs"]);
    expect(rowTitles()).toEqual(["c", "a", "b", "theirs"]);
    expect(store.get("b")!.position).toBe(2);

    store.api.reorder.mockRejectedValueOnce(new Error("Couldn't save the order."));
    await act(async () => drag("b", "c"));
    expect(rowTitles()).toEqual(["c", "a", "b", "theirs"]);
    expect(store.get("b")!.position).toBe(2);
    expect(screen.getByText("Couldn't save the order.")).toBeTruthy();
  });

  it("marks done with an Undo, and reopens", async () => {
    const store = await mount([todo("Water plants", { recurrence: { freq: "daily" } })]);
    await userEvent.click(screen.getByRole("checkbox", { name: "Mark “Water plants” done" }));
    expect(store.api.update).toHaveBeenLastCalledWith("Water plants", { status: "done" });
    expect(screen.getByText("Done for now: “Water plants” comes round again")).toBeTruthy();
    await userEvent.click(screen.getByRole("button", { name: "Undo" }));
    expect(store.api.update).toHaveBeenLastCalledWith("Water plants", { status: "open" });
  });

  it("edits a title inline: Escape restores, a refused save restores and says why", async () => {
    const store = await mount([todo("Draft")]);
    const row = screen.getByRole("listitem", { name: "Draft" });
    row.focus();
    await userEvent.keyboard("{F2}");
    await userEvent.type(screen.getByRole("textbox", { name: "Title" }), " two{Escape}");
    expect(store.api.update).not.toHaveBeenCalled();
    expect(rowTitles()).toEqual(["Draft"]);

    store.api.update.mockRejectedValueOnce(new Error("Titles can't say that."));
    await userEvent.dblClick(screen.getByText("Draft"));
    await userEvent.type(screen.getByRole("textbox", { name: "Title" }), " two{Enter}");
    expect(store.api.update).toHaveBeenCalledWith("Draft", { title: "Draft two" });
    expect(rowTitles()).toEqual(["Draft"]);
    expect(screen.getByText("Titles can't say that.")).toBeTruthy();
  });

  it("keeps a suggestion by reloading, and drops a dismissed one at once", async () => {
    const store = await mount([
      todo("Keep me", { suggestion: "pending", suggestedBy: AGENT.id }),
      todo("Drop me", { suggestion: "pending", suggestedBy: AGENT.id }),
    ]);
    expect(screen.queryAllByRole("checkbox")).toHaveLength(0);
    const keep = screen.getByRole("listitem", { name: "Keep me" });
    await userEvent.click(within(keep).getByRole("button", { name: "Keep" }));
    expect(store.api.decideSuggestion).toHaveBeenCalledWith("Keep me", true);
    // The whole list comes again.
    expect(store.api.list).toHaveBeenCalledTimes(2);
    const drop = screen.getByRole("listitem", { name: "Drop me" });
    await userEvent.click(within(drop).getByRole("button", { name: "Dismiss" }));
    expect(rowTitles()).toEqual(["Keep me"]);
  });

  it("gives back the quick-add text when adding fails", async () => {
    const store = await mount([]);
    expect(screen.getByText(/Nothing to do yet/)).toBeTruthy();
    store.api.create.mockRejectedValueOnce(new Error("The server is away."));
    const input = screen.getByRole("textbox", { name: "Add a to-do" });
    await userEvent.type(input, "Call Ana{Enter}");
    expect((input as HTMLInputElement).value).toBe("Call Ana");
    expect(screen.getByText("The server is away.")).toBeTruthy();
    await userEvent.type(input, "{Enter}");
    expect((input as HTMLInputElement).value).toBe("");
    expect(rowTitles()).toEqual(["Call Ana"]);
  });

  it("opens a row with Enter", async () => {
    const store = await mount([todo("Open me")]);
    screen.getByRole("listitem", { name: "Open me" }).focus();
    await userEvent.keyboard("{Enter}");
    expect(store.opened).toEqual(["Open me"]);
  });
});
