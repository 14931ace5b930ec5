import { act, cleanup, fireEvent, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setFetch } from "../../lib/api/http";
import { readStored, writeStored, removeStored } from "../../lib/prefs/storage";
import { HUDDLE_WINDOW_KEY } from "../../lib/storageKeys";
import type { HuddleWindowProps } from "./HuddleWindow";
import type { PopoutNative } from "./popout";
import { mountHuddles } from "./testing";
import { HuddleWindowHost } from "./WindowHost";

// The window's own views are another piece: this stands in with the parts the host drives.
vi.mock("./HuddleWindow", () => ({
  HuddleWindow: (props: HuddleWindowProps) => (
    <section
      data-testid="window"
      data-mode={props.mode}
      ref={props.frameRef as React.Ref<HTMLElement>}
      style={props.style}
    >
      <header data-testid="header" {...props.header}>
        <button type="button">Close the window</button>
      </header>
      {props.onGoTo && (
        <button type="button" onClick={props.onGoTo}>
          Go to
        </button>
      )}
    </section>
  ),
}));

const SIZE = { width: 520, height: 400 };

beforeEach(() => {
  removeStored(HUDDLE_WINDOW_KEY);
  Object.assign(window, { innerWidth: 1280, innerHeight: 800 });
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(
    () => ({ ...SIZE, top: 0, left: 0, right: 0, bottom: 0, x: 0, y: 0 }) as DOMRect,
  );
  // jsdom has no pointer capture.
  Object.assign(HTMLElement.prototype, {
    setPointerCapture: vi.fn(),
    releasePointerCapture: vi.fn(),
    hasPointerCapture: () => true,
  });
});

afterEach(() => {
  cleanup();
  setFetch(null);
  vi.restoreAllMocks();
});

const frame = () => screen.getByTestId("window");
const placed = () => ({ right: frame().style.right, bottom: frame().style.bottom });
const pointer = (type: string, x: number, y: number, over: object = {}) =>
  fireEvent[type as "pointerDown"](screen.getByTestId("header"), {
    button: 0,
    pointerId: 1,
    clientX: x,
    clientY: y,
    ...over,
  });

describe("the floating window", () => {
  it("shows only while the user is in a huddle with the window open", async () => {
    const m = mountHuddles(<HuddleWindowHost popOut={false} />);
    expect(screen.queryByTestId("window")).toBeNull();
    await m.join();
    expect(frame().dataset.mode).toBe("floating");
    act(() => m.huddles().hideWindow());
    expect(screen.queryByTestId("window")).toBeNull();
    act(() => m.huddles().showWindow());
    expect(frame()).toBeTruthy();
    await act(async () => m.huddles().leave());
    expect(screen.queryByTestId("window")).toBeNull();
  });

  it("starts at the default place, or the saved one pulled back into view", async () => {
    const m = mountHuddles(<HuddleWindowHost popOut={false} />);
    await m.join();
    expect(placed()).toEqual({ right: "24px", bottom: "328px" });
    expect(frame().style.zIndex).toBe("36");
    cleanup();

    writeStored(HUDDLE_WINDOW_KEY, JSON.stringify({ right: 2000, bottom: -50 }));
    const again = mountHuddles(<HuddleWindowHost popOut={false} />);
    await again.join();
    expect(placed()).toEqual({ right: "744px", bottom: "16px" });
  });

  it("is pulled back when the main window shrinks", async () => {
    writeStored(HUDDLE_WINDOW_KEY, JSON.stringify({ right: 700, bottom: 380 }));
    const m = mountHuddles(<HuddleWindowHost popOut={false} />);
    await m.join();
    expect(placed()).toEqual({ right: "700px", bottom: "380px" });
    act(() => {
      Object.assign(window, { innerWidth: 900, innerHeight: 600 });
      window.dispatchEvent(new Event("resize"));
    });
    expect(placed()).toEqual({ right: "364px", bottom: "184px" });
    // A resize alone saves nothing.
    expect(JSON.parse(readStored(HUDDLE_WINDOW_KEY)!)).toEqual({ right: 700, bottom: 380 });
  });

  it("drags by its header, stays in view and saves where it was let go", async () => {
    const m = mountHuddles(<HuddleWindowHost popOut={false} />);
    await m.join();
    pointer("pointerDown", 500, 100);
    pointer("pointerMove", 450, 60);
    expect(placed()).toEqual({ right: "74px", bottom: "368px" });
    expect(readStored(HUDDLE_WINDOW_KEY)).toBeNull();
    pointer("pointerMove", 900, 0);
    expect(placed()).toEqual({ right: "16px", bottom: "384px" });
    pointer("pointerUp", 900, 0);
    expect(JSON.parse(readStored(HUDDLE_WINDOW_KEY)!)).toEqual({ right: 16, bottom: 384 });

    // A cancelled drag is saved too.
    pointer("pointerDown", 900, 0);
    pointer("pointerMove", 800, 100);
    pointer("pointerCancel", 800, 100);
    expect(JSON.parse(readStored(HUDDLE_WINDOW_KEY)!)).toEqual({ right: 116, bottom: 284 });
  });

  it.each([
    ["another button", { button: 2 }, null],
    ["a press on a header button", {}, "Close the window"],
  ])("doesn't drag with %s", async (_name, over, target) => {
    const m = mountHuddles(<HuddleWindowHost popOut={false} />);
    await m.join();
    const on = target ? screen.getByRole("button", { name: target }) : screen.getByTestId("header");
    fireEvent.pointerDown(on, { button: 0, pointerId: 1, clientX: 500, clientY: 100, ...over });
    pointer("pointerMove", 300, 300);
    pointer("pointerUp", 300, 300);
    expect(placed()).toEqual({ right: "24px", bottom: "328px" });
    expect(readStored(HUDDLE_WINDOW_KEY)).toBeNull();
  });

  it("fills the app on a double-click, and neither drags nor saves then", async () => {
    const m = mountHuddles(<HuddleWindowHost popOut={false} />);
    await m.join();
    fireEvent.doubleClick(screen.getByTestId("header"));
    expect(m.huddles().expanded).toBe(true);
    expect(frame().dataset.mode).toBe("expanded");
    expect(frame().style.inset).toBe("16px");
    pointer("pointerDown", 500, 100);
    pointer("pointerMove", 300, 300);
    pointer("pointerUp", 300, 300);
    expect(readStored(HUDDLE_WINDOW_KEY)).toBeNull();
    fireEvent.doubleClick(screen.getByTestId("header"));
    expect(m.huddles().expanded).toBe(false);
    expect(placed()).toEqual({ right: "24px", bottom: "328px" });
  });
});

describe("the pop-out", () => {
  function blankWindow(): Window {
    const iframe = document.createElement("iframe");
    document.body.appendChild(iframe);
    return iframe.contentWindow!;
  }
  const native = (): PopoutNative => ({
    focus: vi.fn(async () => {}),
    close: vi.fn(async () => {}),
    zoom: () => {},
  });

  it("renders the window into its own window and tells the provider about it", async () => {
    const popup = blankWindow();
    let closed = false;
    Object.defineProperty(popup, "closed", { get: () => closed });
    const open = vi.spyOn(window, "open").mockReturnValue(popup);
    const shell = native();
    // Only the closed check's clock: loading runs on real timers.
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    try {
      const m = mountHuddles(<HuddleWindowHost popOut native={shell} />);
      await m.join();
      expect(open).toHaveBeenCalledTimes(1);
      expect(open.mock.calls[0]![1]).toMatch(/^pellmora-huddle-\d+$/);
      const inside = popup.document.querySelector(".hw-own-root [data-testid=window]");
      expect(inside?.getAttribute("data-mode")).toBe("own");
      expect(popup.document.title).toBe("Huddle in #general");
      expect(screen.queryByTestId("window")).toBeNull();
      expect(m.huddles().ownWindow).not.toBeNull();

      m.huddles().ownWindow!.focus();
      expect(shell.focus).toHaveBeenCalledWith(popup);

      // The user closes it: the huddle goes on with the window hidden.
      closed = true;
      act(() => vi.advanceTimersByTime(500));
      expect(m.huddles().windowOpen).toBe(false);
      expect(m.huddles().current).not.toBeNull();
      expect(m.huddles().ownWindow).toBeNull();
      expect(shell.close).not.toHaveBeenCalled();
    } finally {
      vi.useRealTimers();
    }
  });

  it("closes it through the shell when the window is hidden", async () => {
    vi.spyOn(window, "open").mockImplementation(blankWindow);
    const shell = native();
    const m = mountHuddles(<HuddleWindowHost popOut native={shell} />);
    await m.join();
    act(() => m.huddles().hideWindow());
    expect(shell.close).toHaveBeenCalledTimes(1);
    expect(m.huddles().ownWindow).toBeNull();
  });

  it("opens a new one only once the shell has closed the old", async () => {
    const open = vi.spyOn(window, "open").mockImplementation(blankWindow);
    let finish!: () => void;
    const shell = native();
    vi.mocked(shell.close).mockImplementation(
      () => new Promise<void>((resolve) => (finish = resolve)),
    );
    const m = mountHuddles(<HuddleWindowHost popOut native={shell} />);
    await m.join();
    act(() => m.huddles().hideWindow());
    act(() => m.huddles().showWindow());
    expect(open).toHaveBeenCalledTimes(1);
    await act(async () => finish());
    expect(open).toHaveBeenCalledTimes(2);
    expect(m.huddles().ownWindow).not.toBeNull();
    // Let the last close settle so the next test's pop-out needn't wait for it.
    cleanup();
    await act(async () => finish());
  });

  it("floats in the page for the rest of the huddle when it can't open", async () => {
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    const m = mountHuddles(<HuddleWindowHost popOut native={native()} />);
    await m.join();
    expect(frame().dataset.mode).toBe("floating");
    act(() => m.huddles().hideWindow());
    act(() => m.huddles().showWindow());
    expect(frame().dataset.mode).toBe("floating");
    expect(open).toHaveBeenCalledTimes(1);
  });
});
