import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { Adder, focusStaysNear, type AdderProps } from "./Adder";

afterEach(cleanup);

const FIELD = "Task title, then press Enter";

/** Two adders sharing the one open id, as a view holds them. */
function Two({ add }: { add: AdderProps["add"] }) {
  const [adderId, setAdderId] = useState<string | null>(null);
  return (
    <>
      <Adder
        id="sec:today"
        label="Add a task for today"
        fields={{ dueAt: "2026-12-16T16:00:00.000Z" }}
        open={adderId === "sec:today"}
        setAdderId={setAdderId}
        add={add}
      />
      <Adder
        id="sec:undated"
        label="Add a task"
        fields={{}}
        open={adderId === "sec:undated"}
        setAdderId={setAdderId}
        add={add}
      />
      <button type="button">Elsewhere</button>
    </>
  );
}

describe("the adder", () => {
  it("keeps one open, adds the trimmed title with its fields and stays open", async () => {
    const add = vi.fn(async () => "t-new");
    render(<Two add={add} />);
    await userEvent.click(screen.getByRole("button", { name: "Add a task for today" }));
    expect(screen.getByPlaceholderText(FIELD)).toHaveFocus();
    await userEvent.click(screen.getByRole("button", { name: "Add a task" }));
    // Opening the other closed the first.
    expect(screen.getAllByPlaceholderText(FIELD)).toHaveLength(1);
    expect(screen.getByRole("button", { name: "Add a task for today" })).toBeInTheDocument();

    await userEvent.type(screen.getByPlaceholderText(FIELD), "  Buy stamps {Enter}");
    expect(add).toHaveBeenCalledWith("Buy stamps", {});
    expect(screen.getByPlaceholderText(FIELD)).toHaveValue("");
    expect(screen.getByPlaceholderText(FIELD)).toHaveFocus();
  });

  it("drops a half-typed title when another adder opens", async () => {
    render(<Two add={vi.fn(async () => "t")} />);
    await userEvent.click(screen.getByRole("button", { name: "Add a task" }));
    await userEvent.type(screen.getByPlaceholderText(FIELD), "Half");
    await userEvent.click(screen.getByRole("button", { name: "Add a task for today" }));
    expect(screen.getAllByPlaceholderText(FIELD)).toHaveLength(1);
    await userEvent.click(screen.getByRole("button", { name: "Add a task" }));
    expect(screen.getByPlaceholderText(FIELD)).toHaveValue("");
  });

  it.each([
    ["an empty Enter", "{Enter}"],
    ["Escape", "half{Escape}"],
  ])("closes on %s", async (_, keys) => {
    const add = vi.fn(async () => "t-new");
    render(<Two add={add} />);
    await userEvent.click(screen.getByRole("button", { name: "Add a task" }));
    await userEvent.type(screen.getByPlaceholderText(FIELD), keys);
    expect(screen.queryByPlaceholderText(FIELD)).toBeNull();
    expect(add).not.toHaveBeenCalled();
  });

  it("gives the text back when adding fails", async () => {
    let fail!: () => void;
    const add = vi.fn(() => new Promise<string | null>((done) => (fail = () => done(null))));
    render(<Two add={add} />);
    await userEvent.click(screen.getByRole("button", { name: "Add a task" }));
    await userEvent.type(screen.getByPlaceholderText(FIELD), "Call Ana{Enter}");
    expect(screen.getByPlaceholderText(FIELD)).toHaveValue("");
    await act(async () => fail());
    expect(screen.getByPlaceholderText(FIELD)).toHaveValue("Call Ana");
  });

  it("closes when left empty, and stays open when left with text in it", async () => {
    render(<Two add={vi.fn(async () => "t")} />);
    await userEvent.click(screen.getByRole("button", { name: "Add a task" }));
    await userEvent.type(screen.getByPlaceholderText(FIELD), "Keep me");
    await userEvent.click(screen.getByRole("button", { name: "Elsewhere" }));
    expect(screen.getByPlaceholderText(FIELD)).toHaveValue("Keep me");

    await userEvent.clear(screen.getByPlaceholderText(FIELD));
    fireEvent.blur(screen.getByPlaceholderText(FIELD), { relatedTarget: document.body });
    expect(screen.queryByPlaceholderText(FIELD)).toBeNull();
  });

  it("compact: only a plus named by its label while closed, its own placeholder and name open", async () => {
    const add = vi.fn(async () => "t-new");
    function Day() {
      const [adderId, setAdderId] = useState<string | null>(null);
      return (
        <Adder
          id="day:2026-12-16"
          open={adderId === "day:2026-12-16"}
          setAdderId={setAdderId}
          compact
          label="Add a task on 16 Dec"
          placeholder="Task title"
          fieldLabel="New task on 16 Dec"
          fields={{ allDay: true }}
          add={add}
        />
      );
    }
    render(<Day />);
    const button = screen.getByRole("button", { name: "Add a task on 16 Dec" });
    expect([button.textContent, button.title]).toEqual(["", "Add a task on 16 Dec"]);
    await userEvent.click(button);
    const field = screen.getByRole("textbox", { name: "New task on 16 Dec" });
    expect([field.getAttribute("placeholder"), field.getAttribute("maxLength")]).toEqual([
      "Task title",
      "500",
    ]);
    await userEvent.type(field, "Pay{Enter}");
    expect(add).toHaveBeenCalledWith("Pay", { allDay: true });
    expect(field).toHaveFocus();
  });

  it("offers the project pick only while open and only with projects to pick", () => {
    const atlas = [{ value: "p-1", label: "Atlas" }];
    const column = (open: boolean, options: typeof atlas) => (
      <Adder
        id="col:todo"
        open={open}
        setAdderId={() => {}}
        label="Add task"
        add={async () => "t"}
        project={{ options, value: options[0]?.value ?? "", onChange: () => {} }}
      />
    );
    const pick = () => screen.queryByRole("button", { name: "Add to project" });
    const { rerender } = render(column(false, atlas));
    expect(pick()).toBeNull();
    rerender(column(true, atlas));
    expect(pick()).toHaveTextContent("Atlas");
    rerender(column(true, []));
    expect(pick()).toBeNull();
  });

  it("counts focus inside it or in a list box as staying", () => {
    document.body.innerHTML =
      '<div id="adder"><input id="field"/></div><div role="listbox"><div id="option"></div></div><p id="away"></p>';
    const root = document.getElementById("adder");
    expect(focusStaysNear(root, document.getElementById("field"))).toBe(true);
    expect(focusStaysNear(root, document.getElementById("option"))).toBe(true);
    expect(focusStaysNear(root, document.getElementById("away"))).toBe(false);
    expect(focusStaysNear(root, null)).toBe(false);
  });
});
