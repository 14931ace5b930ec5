import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Todo } from "../../lib/api/types";
import type { WorkItem } from "../todos/client";
import type { TeamViewProps } from "../view/teamView";
import { Calendar } from "./Calendar";

// Tuesday 10 November 2026, mid-morning.
const NOW = new Date(2026, 10, 10, 10);

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(NOW);
});
afterEach(() => vi.useRealTimers());

const at = (month: number, day: number, h = 12) => new Date(2026, month, day, h).toISOString();
const task = (title: string, fields: Partial<Todo> = {}): WorkItem => ({
  task: { id: title, title, status: "open", ...fields } as Todo,
});

function mount(props: Partial<TeamViewProps> = {}, startAdder: string | null = null) {
  const add = vi.fn<TeamViewProps["add"]>(async () => "t-new");
  const open = vi.fn();
  let setAdder: (id: string | null) => void = () => {};
  function Harness() {
    const [adderId, setAdderId] = useState<string | null>(startAdder);
    setAdder = setAdderId;
    return (
      <Calendar
        items={[]}
        columns={[]}
        openTaskId={null}
        projectId={null}
        ownColumns={false}
        canAdd
        adderId={adderId}
        setAdderId={setAdderId}
        manage={null}
        open={open}
        move={async () => true}
        add={add}
        {...props}
      />
    );
  }
  const view = render(<Harness />);
  return { ...view, add, open, setAdder: (id: string | null) => act(() => setAdder(id)) };
}

const weeks = (container: HTMLElement) => [
  ...container.querySelectorAll<HTMLElement>(".pm-cal__week"),
];
const month = () => screen.getByRole("heading").textContent;

describe("the calendar's head and grid", () => {
  it("starts at this month, turns by months and comes back to today", () => {
    const { container } = mount();
    expect(month()).toBe("November 2026");
    expect(
      [...container.querySelectorAll(".pm-cal__weekdays span")].map((s) => s.textContent),
    ).toEqual(["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"]);
    fireEvent.click(screen.getByRole("button", { name: "Next month" }));
    fireEvent.click(screen.getByRole("button", { name: "Next month" }));
    expect(month()).toBe("January 2027");
    fireEvent.click(screen.getByRole("button", { name: "Previous month" }));
    expect(month()).toBe("December 2026");
    fireEvent.click(screen.getByRole("button", { name: "Today" }));
    expect(month()).toBe("November 2026");
  });

  it("shows six weeks for a 31-day month starting on a Sunday, marking days outside it and today", () => {
    vi.setSystemTime(new Date(2026, 2, 4, 9)); // March 2026 starts on a Sunday.
    const { container } = mount();
    expect(month()).toBe("March 2026");
    const grid = weeks(container);
    expect(grid).toHaveLength(6);
    const days = grid.flatMap((w) => [...w.querySelectorAll<HTMLElement>(".pm-cal__day")]);
    expect(days).toHaveLength(42);
    const outside = days.filter((d) => d.dataset.outside).map((d) => d.textContent);
    // Monday 23 to Saturday 28 February, then 1 to 5 April.
    expect(outside).toEqual(["23", "24", "25", "26", "27", "28", "1", "2", "3", "4", "5"]);
    expect(days.filter((d) => d.dataset.today).map((d) => d.textContent)).toEqual(["4"]);
  });

  it.each([
    [[task("a"), task("b", { dueAt: at(10, 12) })], "1 without a date isn't shown"],
    [[task("a"), task("b"), task("done", { status: "done" })], "2 without a date aren't shown"],
    [[task("b", { dueAt: at(10, 12) })], null],
  ])("notes the open tasks it can't place", (items, note) => {
    const { container } = mount({ items });
    expect(container.querySelector(".pm-cal__note")?.textContent ?? null).toBe(note);
  });
});

describe("bars", () => {
  it("draws a task from the 30th to the 3rd in two weeks, marked where it continues", () => {
    const items = [task("Launch", { startAt: at(9, 30), dueAt: at(10, 3) })];
    const { container } = mount({ items });
    const bars = [...container.querySelectorAll<HTMLElement>(".pm-cal__bar")];
    expect(bars).toHaveLength(2);
    const [first, second] = bars as [HTMLElement, HTMLElement];
    expect(weeks(container).indexOf(first.closest(".pm-cal__week")!)).toBe(0);
    expect(weeks(container).indexOf(second.closest(".pm-cal__week")!)).toBe(1);
    expect([first.dataset.intoNext, first.dataset.fromBefore]).toEqual(["true", undefined]);
    expect([second.dataset.intoNext, second.dataset.fromBefore]).toEqual([undefined, "true"]);
    // Friday 30 October over four days to the week's end; then Monday over two days.
    expect([first.style.gridColumn, second.style.gridColumn]).toEqual(["5 / span 3", "1 / span 2"]);
    // The stage icon only where the task begins; the tooltip on both.
    expect([!!first.querySelector("svg"), !!second.querySelector("svg")]).toEqual([true, false]);
    expect(first.title).toBe("Launch, 30 Oct to 3 Nov");
    expect(first.dataset.stage).toBe("todo");
  });

  it("draws five lanes of six overlapping tasks and notes one more", () => {
    const items = ["a", "b", "c", "d", "e", "f"].map((t) =>
      task(t, { startAt: at(10, 10), dueAt: at(10, 12) }),
    );
    const { container } = mount({ items });
    const week = weeks(container)[2]!; // 9 to 15 November
    expect(week.querySelectorAll(".pm-cal__bar")).toHaveLength(5);
    expect(week.querySelector(".pm-cal__more")!.textContent).toBe("+ 1 more");
    // Two rows of 24 at least, five at most: the week is as tall as its lanes.
    expect(week.style.gridTemplateRows).toBe("26px repeat(5, 24px) minmax(30px, auto)");
    expect(weeks(container)[0]!.style.gridTemplateRows).toBe(
      "26px repeat(2, 24px) minmax(30px, auto)",
    );
  });

  it("opens a task from its bar, and marks the open one; a one-day bar has no tooltip", () => {
    const items = [task("Call", { dueAt: at(10, 11) }), task("Mail", { dueAt: at(10, 12) })];
    const { open, container } = mount({ items, openTaskId: "Mail" });
    fireEvent.click(screen.getByRole("button", { name: "Call" }));
    expect(open).toHaveBeenCalledWith("Call");
    const marked = [...container.querySelectorAll<HTMLElement>(".pm-cal__bar[data-open]")];
    expect(marked.map((b) => b.textContent)).toEqual(["Mail"]);
    expect(screen.getByRole("button", { name: "Call" }).title).toBe("");
  });
});

describe("adding on a day", () => {
  const openAdder = () => {
    fireEvent.click(screen.getByRole("button", { name: "Add a task on 16 Nov" }));
    return screen.getByRole("textbox", { name: "New task on 16 Nov" }) as HTMLInputElement;
  };
  const type = async (field: HTMLInputElement, text: string, key?: string) => {
    fireEvent.change(field, { target: { value: text } });
    if (key) {
      await act(async () => {
        fireEvent.keyDown(field, { key });
      });
    }
  };

  it("adds a task due that day at 23:59, all day, and stays open for the next", async () => {
    const { add } = mount();
    const field = openAdder();
    expect([field.placeholder, field.maxLength, document.activeElement]).toEqual([
      "Task title",
      500,
      field,
    ]);
    await type(field, "  Pay the invoice ", "Enter");
    expect(add).toHaveBeenCalledWith("Pay the invoice", {
      dueAt: new Date(2026, 10, 16, 23, 59).toISOString(),
      allDay: true,
    });
    expect(field.value).toBe("");
    expect(document.activeElement).toBe(field);
  });

  it("gives the text back when adding fails", async () => {
    const add = vi.fn<TeamViewProps["add"]>(async () => null);
    mount({ add });
    const field = openAdder();
    await type(field, "Pay", "Enter");
    expect(field.value).toBe("Pay");
  });

  it.each([
    ["an empty Enter", (f: HTMLInputElement) => type(f, "", "Enter")],
    ["Escape", (f: HTMLInputElement) => type(f, "half", "Escape")],
    ["leaving it empty", async (f: HTMLInputElement) => act(() => f.blur())],
  ])("closes on %s", async (_case, close) => {
    const { add } = mount();
    await close(openAdder());
    expect(screen.queryByRole("textbox")).toBeNull();
    expect(add).not.toHaveBeenCalled();
  });

  it("stays open when left with text in it", async () => {
    mount();
    const field = openAdder();
    await type(field, "half");
    act(() => field.blur());
    expect(screen.getByRole("textbox").isConnected).toBe(true);
  });

  it("turns to the month of an adder opened on a day outside the grid", () => {
    const { setAdder } = mount();
    setAdder("day:2026-12-02"); // in November's last week: no turn
    expect(month()).toBe("November 2026");
    setAdder("day:2027-01-20");
    expect(month()).toBe("January 2027");
    expect(screen.getByRole("textbox", { name: "New task on 20 Jan" })).toBeTruthy();
  });

  it("opens on the adder's month when it starts with one", () => {
    mount({}, "day:2027-03-05");
    expect(month()).toBe("March 2027");
  });

  it("has no adders while adding isn't allowed", () => {
    mount({ canAdd: false });
    expect(screen.queryByRole("button", { name: /^Add a task on/ })).toBeNull();
  });
});

describe("what it leaves out", () => {
  it("draws no bar for suggestions, sub-tasks of a listed parent, or tasks without dates", () => {
    const items = [
      task("Parent", { dueAt: at(10, 11) }),
      task("Child", { dueAt: at(10, 11), parentId: "Parent" }),
      task("Idea", { dueAt: at(10, 11), suggestion: "pending" }),
      task("Someday"),
    ];
    const { container } = mount({ items });
    const titles = [...container.querySelectorAll(".pm-cal__bar")].map((b) => b.textContent);
    expect(titles).toEqual(["Parent"]);
    expect(within(container).queryByText("Child")).toBeNull();
  });
});
