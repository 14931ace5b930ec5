import { act, fireEvent, render, screen } from "@testing-library/react";
import { StrictMode, useEffect, useMemo, useRef, useState } from "react";
import { ConfirmButton, CONFIRM_ARM_MS } from "./Button";
import { Modal } from "./Modal";
import { Select } from "./Select";
import { SearchSelect } from "./SearchSelect";
import { TerminalBlock, terminalCopyText } from "./TerminalBlock";
import { ToastProvider, useToast, TOAST_MS } from "./Toast";
import { Skeleton, SKELETON_DELAY_MS, Banner, Steps, Tabs } from "./parts";
import { TypeAhead, matchesQuery, normaliseOptions } from "./selectLogic";
import { placePopup } from "./placement";
import { ClipboardProvider } from "./clipboard";
import { useOutsidePress } from "./popup";

afterEach(() => {
  vi.useRealTimers();
});

const FRUIT = [
  "Apple",
  "Apricot",
  "Banana",
  "Blueberry",
  { value: "c", label: "Cherry", disabled: true },
  "Date",
];

function ControlledSelect({ onChange }: { onChange?: (v: string) => void }) {
  const [value, setValue] = useState("Apple");
  return (
    <Select
      aria-label="Fruit"
      options={FRUIT}
      value={value}
      onChange={(e) => {
        onChange?.(e.target.value);
        setValue(e.target.value);
      }}
    />
  );
}

describe("type-ahead", () => {
  const options = normaliseOptions(FRUIT);
  it("adds keys typed within 700 ms and starts a one-letter search after the current option", () => {
    const t = new TypeAhead();
    expect(t.find("a", 0, options, 0)).toBe(1); // after Apple: Apricot
    expect(t.find("a", 1000, options, 1)).toBe(0); // wraps to Apple
    expect(t.find("b", 2000, options, 0)).toBe(2);
    expect(t.find("l", 2500, options, 2)).toBe(3); // "bl" within 700 ms: Blueberry
    expect(t.find("c", 4000, options, 3)).toBe(-1); // Cherry is disabled
    expect(t.find("x", 5000, options, 0)).toBe(-1);
  });

  it("matches every word of a search, reading _ and / as spaces", () => {
    expect(matchesQuery("deploy_bot/main", "bot main")).toBe(true);
    expect(matchesQuery("Deploy Bot", "bot DEP")).toBe(true);
    expect(matchesQuery("Deploy Bot", "bot x")).toBe(false);
    expect(matchesQuery("anything", "  ")).toBe(true);
  });
});

describe("menu placement", () => {
  const view = { viewWidth: 1000, viewHeight: 800, maxHeight: 280, flipBelow: 160 };
  it.each([
    ["room below", { top: 100, bottom: 134, left: 20, width: 200 }, false, 280],
    ["near the bottom", { top: 700, bottom: 734, left: 20, width: 200 }, true, 280],
    ["little room either way", { top: 100, bottom: 680, left: 20, width: 200 }, false, 108],
  ])("%s", (_case, anchor, upward, maxHeight) => {
    const p = placePopup(anchor, view);
    expect(p.upward).toBe(upward);
    expect(p.maxHeight).toBe(maxHeight);
    if (upward) expect(p.bottom).toBe(800 - anchor.top + 4);
    else expect(p.top).toBe(anchor.bottom + 4);
  });

  // A 1000 × 800 window; 12 pixels go to the gap and the margin on each side of the anchor.
  it.each([
    ["a measured menu that fits below takes all it needs there", 100, 420, {}, false, 658],
    ["one too tall for below opens above when that has room", 500, 420, {}, true, 488],
    ["a short one stays below where a guess would have flipped it", 500, 200, {}, false, 258],
    ["neither side fits: the larger side, capped to it", 300, 600, {}, false, 458],
    ["the caller's own cap still holds", 100, 420, { maxHeight: 280 }, false, 280],
    ["an open one keeps its side while it fits", 500, 200, { upward: true }, true, 488],
    ["and leaves it once it has grown too tall there", 500, 300, { upward: false }, true, 488],
    ["never shorter than its minimum", 100, 400, { viewHeight: 240, minHeight: 120 }, false, 120],
  ])("%s", (_case, top, contentHeight, extra, upward, maxHeight) => {
    const anchor = { top, bottom: top + 30, left: 600, width: 200 };
    const p = placePopup(anchor, {
      viewWidth: 1000,
      viewHeight: 800,
      flipBelow: 160,
      contentHeight,
      ...extra,
    });
    expect([p.upward, p.maxHeight]).toEqual([upward, maxHeight]);
  });

  it("lines its end up with the anchor's when asked, and keeps 8 px from the edge", () => {
    const at = (left: number) =>
      placePopup(
        { top: 100, bottom: 130, left, width: 200 },
        { viewWidth: 1000, viewHeight: 800, flipBelow: 160, align: "end" },
      ).right;
    expect(at(600)).toBe(200);
    expect(at(800)).toBe(8);
  });

  it("keeps 8 px from the window's edges and honours the minimum width", () => {
    const p = placePopup(
      { top: 10, bottom: 40, left: 900, width: 120 },
      { ...view, minWidth: 288, maxHeight: 348, flipBelow: 348, minHeight: 120 },
    );
    expect(p.width).toBe(288);
    expect(p.left).toBe(1000 - 8 - 288);
    const narrow = placePopup(
      { top: 10, bottom: 40, left: 0, width: 120 },
      { ...view, viewWidth: 200, minWidth: 288 },
    );
    expect(narrow.width).toBe(184);
    expect(narrow.left).toBe(8);
  });
});

describe("Select", () => {
  it("jumps by typed letters on the closed button", () => {
    vi.useFakeTimers();
    const changes: string[] = [];
    render(<ControlledSelect onChange={(v) => changes.push(v)} />);
    const button = screen.getByRole("button", { name: "Fruit" });
    fireEvent.keyDown(button, { key: "b" });
    vi.advanceTimersByTime(200);
    fireEvent.keyDown(button, { key: "l" });
    vi.advanceTimersByTime(800);
    fireEvent.keyDown(button, { key: "a" });
    expect(changes).toEqual(["Banana", "Blueberry", "Apple"]);
  });

  it("opens with the keyboard, skips disabled options and returns focus on Escape", () => {
    render(<ControlledSelect />);
    const button = screen.getByRole("button", { name: "Fruit" });
    button.focus();
    fireEvent.keyDown(button, { key: "ArrowUp" });
    const list = screen.getByRole("listbox");
    expect(list).toHaveAttribute(
      "aria-activedescendant",
      screen.getByRole("option", { name: "Date" }).id,
    );
    fireEvent.keyDown(list, { key: "ArrowUp" });
    expect(list).toHaveAttribute(
      "aria-activedescendant",
      screen.getByRole("option", { name: "Blueberry" }).id,
    );
    fireEvent.keyDown(list, { key: "Home" });
    expect(list).toHaveAttribute(
      "aria-activedescendant",
      screen.getByRole("option", { name: "Apple" }).id,
    );
    fireEvent.keyDown(list, { key: "Escape" });
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(button).toHaveFocus();
  });

  it("does not report choosing the current value again", () => {
    const onChange = vi.fn();
    render(<Select aria-label="Fruit" options={FRUIT} value="Apple" onChange={onChange} />);
    fireEvent.click(screen.getByRole("button", { name: "Fruit" }));
    fireEvent.click(screen.getByRole("option", { name: "Apple" }));
    expect(onChange).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: "Fruit" }));
    fireEvent.keyDown(screen.getByRole("listbox"), { key: "ArrowDown" });
    fireEvent.keyDown(screen.getByRole("listbox"), { key: "Enter" });
    expect(onChange).toHaveBeenCalledWith({ target: { value: "Apricot" } });
  });

  it("toggles choices in multiple mode and joins their labels", () => {
    function Multi() {
      const [values, setValues] = useState<string[]>(["Apple"]);
      return (
        <Select
          aria-label="Fruit"
          multiple
          options={FRUIT}
          values={values}
          onValuesChange={setValues}
          placeholder="None"
        />
      );
    }
    render(<Multi />);
    const button = screen.getByRole("button", { name: "Fruit" });
    fireEvent.click(button);
    fireEvent.click(screen.getByRole("option", { name: "Banana" }));
    expect(button).toHaveTextContent("Apple, Banana");
    fireEvent.click(screen.getByRole("option", { name: "Apple" }));
    fireEvent.click(screen.getByRole("option", { name: "Banana" }));
    expect(button).toHaveTextContent("None");
  });

  it("opens upwards near the bottom of the window", () => {
    render(<ControlledSelect />);
    const button = screen.getByRole("button", { name: "Fruit" });
    button.getBoundingClientRect = () => ({
      top: 700,
      bottom: 734,
      left: 10,
      right: 210,
      width: 200,
      height: 34,
      x: 10,
      y: 700,
      toJSON: () => ({}),
    });
    fireEvent.click(button);
    const menu = screen.getByRole("listbox");
    expect(menu).toHaveAttribute("data-upward", "true");
    expect(menu.style.bottom).toBe(`${window.innerHeight - 700 + 4}px`);
  });

  it("closes on a press outside", () => {
    render(<ControlledSelect />);
    fireEvent.click(screen.getByRole("button", { name: "Fruit" }));
    fireEvent.pointerDown(document.body);
    expect(screen.queryByRole("listbox")).toBeNull();
  });
});

describe("SearchSelect", () => {
  it("opens with a typed key as the query and says when nothing matches", () => {
    const onChange = vi.fn();
    render(
      <SearchSelect
        aria-label="Agent"
        options={["deploy_bot", "Docs Writer", "Scout"]}
        onChange={onChange}
      />,
    );
    fireEvent.keyDown(screen.getByRole("button", { name: "Agent" }), { key: "d" });
    const search = screen.getByRole("combobox", { name: "Search" });
    expect(search).toHaveValue("d");
    expect(screen.getAllByRole("option").map((o) => o.textContent)).toEqual([
      "deploy_bot",
      "Docs Writer",
    ]);
    fireEvent.change(search, { target: { value: "bot deploy" } });
    fireEvent.keyDown(search, { key: "Enter" });
    expect(onChange).toHaveBeenCalledWith({ target: { value: "deploy_bot" } });
    fireEvent.click(screen.getByRole("button", { name: "Agent" }));
    fireEvent.change(screen.getByRole("combobox"), { target: { value: "zebra" } });
    expect(screen.getByRole("status")).toHaveTextContent("Nothing matches “zebra”.");
  });

  it("draws only its limit of matches, and Enter chooses among them", () => {
    const onChange = vi.fn();
    const repos = Array.from({ length: 120 }, (_, i) => `fernhill/repo-${i}`);
    render(<SearchSelect aria-label="Repository" options={repos} limit={50} onChange={onChange} />);
    fireEvent.click(screen.getByRole("button", { name: "Repository" }));
    expect(screen.getAllByRole("option")).toHaveLength(50);
    expect(screen.getByRole("status")).toHaveTextContent("70 more: type to narrow.");
    fireEvent.change(screen.getByRole("combobox"), { target: { value: "repo-11" } });
    expect(screen.getAllByRole("option").map((o) => o.textContent)).toEqual([
      "fernhill/repo-11",
      ...Array.from({ length: 10 }, (_, i) => `fernhill/repo-11${i}`),
    ]);
    expect(screen.queryByRole("status")).toBeNull();
    fireEvent.keyDown(screen.getByRole("combobox"), { key: "Enter" });
    expect(onChange).toHaveBeenCalledWith({ target: { value: "fernhill/repo-11" } });
  });
});

describe("ConfirmButton", () => {
  it("arms for 4,000 ms and confirms on a second click", () => {
    vi.useFakeTimers();
    const onConfirm = vi.fn();
    render(
      <ConfirmButton confirmLabel="Really delete?" onConfirm={onConfirm}>
        Delete
      </ConfirmButton>,
    );
    fireEvent.click(screen.getByRole("button", { name: "Delete" }));
    const armed = screen.getByRole("button", { name: "Really delete?" });
    expect(armed).toHaveClass("pm-btn--danger");
    expect(armed.querySelector("[data-icon='triangle-alert']")).not.toBeNull();
    act(() => vi.advanceTimersByTime(CONFIRM_ARM_MS - 1));
    expect(screen.getByRole("button", { name: "Really delete?" })).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(1));
    expect(screen.getByRole("button", { name: "Delete" })).toHaveClass("pm-btn--secondary");
    expect(onConfirm).not.toHaveBeenCalled();

    fireEvent.click(screen.getByRole("button", { name: "Delete" }));
    fireEvent.click(screen.getByRole("button", { name: "Really delete?" }));
    expect(onConfirm).toHaveBeenCalledTimes(1);
    expect(screen.getByRole("button", { name: "Delete" })).toBeInTheDocument();
  });
});

function ToastButtons() {
  const toast = useToast();
  return (
    <>
      <button onClick={() => toast("Saved.")}>first</button>
      <button
        onClick={() =>
          toast("Couldn't save.", { tone: "danger", action: "Retry", onAction: retry })
        }
      >
        second
      </button>
    </>
  );
}
const retry = vi.fn();

describe("toasts", () => {
  it("shows one at a time for 4,000 ms, restarting for each new one", () => {
    vi.useFakeTimers();
    render(
      <ToastProvider>
        <ToastButtons />
      </ToastProvider>,
    );
    fireEvent.click(screen.getByText("first"));
    expect(screen.getByRole("status")).toHaveTextContent("Saved.");
    act(() => vi.advanceTimersByTime(3000));
    fireEvent.click(screen.getByText("second"));
    expect(screen.queryByText("Saved.")).toBeNull();
    const alert = screen.getByRole("alert");
    expect(alert.querySelector("[data-icon='circle-alert']")).not.toBeNull();
    act(() => vi.advanceTimersByTime(TOAST_MS - 1));
    expect(screen.getByRole("alert")).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(1));
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("runs the action and closes", () => {
    render(
      <ToastProvider>
        <ToastButtons />
      </ToastProvider>,
    );
    fireEvent.click(screen.getByText("second"));
    fireEvent.click(screen.getByRole("button", { name: "Retry" }));
    expect(retry).toHaveBeenCalled();
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("stays as long as asked when an action times out with it", () => {
    vi.useFakeTimers();
    function Undo() {
      const toast = useToast();
      return <button onClick={() => toast("Gone.", { action: "Undo", duration: 4500 })}>go</button>;
    }
    render(
      <ToastProvider>
        <Undo />
      </ToastProvider>,
    );
    fireEvent.click(screen.getByText("go"));
    act(() => vi.advanceTimersByTime(4499));
    expect(screen.getByRole("button", { name: "Undo" })).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(1));
    expect(screen.queryByRole("button", { name: "Undo" })).toBeNull();
  });

  it("leaves an open popup open when its action is pressed", () => {
    const closed = vi.fn();
    function Popup() {
      const toast = useToast();
      const ref = useRef<HTMLDivElement>(null);
      useOutsidePress(
        useMemo(() => [ref], []),
        true,
        closed,
      );
      return (
        <div ref={ref}>
          <button onClick={() => toast("Gone.", { action: "Undo", onAction: () => {} })}>go</button>
        </div>
      );
    }
    render(
      <ToastProvider>
        <Popup />
        <p>elsewhere</p>
      </ToastProvider>,
    );
    fireEvent.click(screen.getByText("go"));
    fireEvent.pointerDown(screen.getByRole("button", { name: "Undo" }));
    expect(closed).not.toHaveBeenCalled();
    fireEvent.pointerDown(screen.getByText("elsewhere"));
    expect(closed).toHaveBeenCalledTimes(1);
  });

  it("shows a toast asked for in a child's first effect, and leaves no timer once unmounted", () => {
    vi.useFakeTimers();
    let later: ReturnType<typeof useToast> | null = null;
    function Early() {
      const toast = useToast();
      later = toast;
      useEffect(() => toast("Loaded."), [toast]);
      return null;
    }
    const view = render(
      <StrictMode>
        <ToastProvider>
          <Early />
        </ToastProvider>
      </StrictMode>,
    );
    expect(screen.getByRole("status")).toHaveTextContent("Loaded.");
    view.unmount();
    expect(vi.getTimerCount()).toBe(0);
    // Work finishing after the page moved on.
    later!("Saved.");
    expect(vi.getTimerCount()).toBe(0);
  });

  it("refuses to work outside its provider", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(() => render(<ToastButtons />)).toThrow("useToast outside ToastProvider");
    vi.mocked(console.error).mockRestore();
  });
});

describe("Modal", () => {
  function Host({ onClose, children }: { onClose: () => void; children?: React.ReactNode }) {
    return (
      <Modal onClose={onClose} header="Settings">
        {children}
      </Modal>
    );
  }

  it("closes on Escape before other handlers see it", () => {
    const onClose = vi.fn();
    const later = vi.fn();
    window.addEventListener("keydown", later);
    render(<Host onClose={onClose} />);
    fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(later).not.toHaveBeenCalled();
    window.removeEventListener("keydown", later);
  });

  it("leaves Escape to areas that handle their own, and to open select menus", () => {
    const onClose = vi.fn();
    render(
      <Host onClose={onClose}>
        <div data-own-escape>
          <input aria-label="inner" />
        </div>
        <Select aria-label="Fruit" options={FRUIT} value="Apple" />
      </Host>,
    );
    fireEvent.keyDown(screen.getByRole("textbox", { name: "inner" }), { key: "Escape" });
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: "Fruit" }));
    fireEvent.keyDown(screen.getByRole("listbox"), { key: "Escape" });
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.keyDown(screen.getByRole("button", { name: "Fruit" }), { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("closes on a press on the scrim, not inside the dialog, and from its Close button", () => {
    const onClose = vi.fn();
    render(<Host onClose={onClose} />);
    fireEvent.pointerDown(screen.getByRole("dialog"));
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.pointerDown(screen.getByRole("dialog").parentElement!);
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it("lets only the innermost of nested modals answer Escape", () => {
    const outer = vi.fn();
    const inner = vi.fn();
    render(
      <Host onClose={outer}>
        <Host onClose={inner} />
      </Host>,
    );
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(inner).toHaveBeenCalledTimes(1);
    expect(outer).not.toHaveBeenCalled();
  });

  it("answers Escape and holds focus from the frame it is drawn in", async () => {
    // A dialog that arrives with a lazy chunk renders outside any input event, and React runs
    // plain effects in a later task: a key pressed as the dialog shows must not be lost then.
    const onClose = vi.fn();
    const env = globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean };
    const wasAct = env.IS_REACT_ACT_ENVIRONMENT;
    env.IS_REACT_ACT_ENVIRONMENT = false;
    const host = document.createElement("div");
    document.body.append(host);
    const { createRoot } = await import("react-dom/client");
    const root = createRoot(host);
    try {
      const drawn = new Promise<{ focused: boolean }>((resolve) => {
        const observer = new MutationObserver(() => {
          const dialog = document.querySelector('[role="dialog"]');
          if (!dialog) return;
          observer.disconnect();
          // Runs right after the task that drew the dialog, before any later task.
          const focused = document.activeElement === dialog;
          window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }));
          resolve({ focused });
        });
        observer.observe(document.body, { childList: true, subtree: true });
      });
      root.render(<Host onClose={onClose} />);
      expect(await drawn).toEqual({ focused: true });
      expect(onClose).toHaveBeenCalledTimes(1);
    } finally {
      root.unmount();
      host.remove();
      env.IS_REACT_ACT_ENVIRONMENT = wasAct;
    }
  });

  it("renders inside its container in inline mode", () => {
    const { container } = render(
      <div style={{ position: "relative" }}>
        <Modal inline onClose={() => {}} header="Here" />
      </div>,
    );
    expect(container.querySelector(".pm-modal-scrim--inline")).not.toBeNull();
  });
});

describe("TerminalBlock", () => {
  it.each([
    [["npm install \\", "  --save pellmora"], false, "npm install --save pellmora"],
    [["export TOKEN=[[abc123]]", "run"], false, "export TOKEN=abc123\nrun"],
    [["a \\", "  b \\", "  c", "", "d"], false, "a b c\nd"],
    [["key = 1", "[[secret]] = 2"], true, "key = 1\nsecret = 2"],
  ])("copies %j (file %s) as %j", (lines, file, text) => {
    expect(terminalCopyText(lines, file)).toBe(text);
  });

  it("shows continuations plainly and secrets in their own style, then reports the copy", async () => {
    vi.useFakeTimers();
    const copy = vi.fn(() => true);
    const { container } = render(
      <ToastProvider>
        <ClipboardProvider copy={copy}>
          <TerminalBlock lines={["pellmora login \\", "--token [[t0k]]"]} />
        </ClipboardProvider>
      </ToastProvider>,
    );
    const lines = container.querySelectorAll(".pm-terminal__line");
    expect(lines[0]).toHaveAttribute("data-prompt", "$");
    expect(lines[1]).toHaveClass("pm-terminal__line--plain");
    expect(container.querySelector(".pm-terminal__secret")).toHaveTextContent("t0k");
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Copy" })));
    expect(copy).toHaveBeenCalledWith("pellmora login --token t0k");
    expect(screen.getByRole("button", { name: "Copied" })).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(1800));
    expect(screen.getByRole("button", { name: "Copy" })).toBeInTheDocument();
  });

  it("says so when the copy fails", async () => {
    render(
      <ToastProvider>
        <TerminalBlock lines={["ls"]} onCopy={() => false} />
      </ToastProvider>,
    );
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Copy" })));
    expect(screen.getByRole("alert")).toHaveTextContent(
      "Couldn't copy. Select it and copy it yourself.",
    );
  });
});

describe("small parts", () => {
  it("shows skeletons only after 150 ms", () => {
    vi.useFakeTimers();
    render(<Skeleton shape="card" />);
    expect(screen.queryByRole("status")).toBeNull();
    act(() => vi.advanceTimersByTime(SKELETON_DELAY_MS));
    const status = screen.getByRole("status", { name: "Loading" });
    expect(status).toHaveAttribute("aria-busy", "true");
    expect(status.querySelectorAll(".pm-skeleton__card")).toHaveLength(3);
  });

  it("announces danger banners as alerts and marks finished steps", () => {
    render(
      <>
        <Banner tone="danger">Broken.</Banner>
        <Banner tone="info">Heads up.</Banner>
        <Steps steps={[{ title: "One", state: "done" }, { title: "Two" }]} />
      </>,
    );
    expect(screen.getByRole("alert")).toHaveTextContent("Broken.");
    expect(screen.getByRole("status")).toHaveTextContent("Heads up.");
    const steps = screen.getAllByRole("listitem");
    expect(steps[0]).toHaveClass("pm-step--done");
    expect(steps[0]).toHaveTextContent("✓One");
    expect(steps[1]).toHaveClass("pm-step--locked");
    expect(steps[1]).toHaveTextContent("2Two");
  });
});

describe("Tabs", () => {
  it("skips disabled tabs with the arrow keys and Home/End", () => {
    const chosen: string[] = [];
    const tabs = [
      { id: "a", label: "A", disabled: true },
      { id: "b", label: "B" },
      { id: "c", label: "C", disabled: true },
      { id: "d", label: "D" },
    ];
    render(<Tabs tabs={tabs} value="b" onChange={(id) => chosen.push(id)} aria-label="Parts" />);
    const list = screen.getByRole("tablist");
    expect(screen.getByRole("tab", { name: "A" })).toBeDisabled();
    for (const key of ["ArrowRight", "ArrowLeft", "Home", "End"]) {
      fireEvent.keyDown(list, { key });
    }
    expect(chosen).toEqual(["d", "d", "b", "d"]);
  });
});
