import { fireEvent, render, screen } from "@testing-library/react";
import { useRef } from "react";
import { setStorageForTests } from "../../lib/prefs/storage";
import { memoryStorage } from "../../lib/prefs/testing";
import { THREAD_WIDTH_KEY } from "../../lib/storageKeys";
import { panelPriority } from "./priority";
import { SidePanelPlaceContext } from "./place";
import { useResizablePanel } from "./useResizablePanel";
import { panelMaxWidth, readPanelWidth } from "./width";

let stored: Map<string, string>;
beforeEach(() => {
  stored = new Map();
  setStorageForTests(memoryStorage(stored));
});
afterEach(() => setStorageForTests(null));

describe("a stored panel width", () => {
  it.each([
    ["200", 380],
    ["319", 380],
    ["320", 320],
    ["512.6", 513],
    ["wide", 380],
    ["", 380],
    [null, 380],
  ])("%s reads as %d", (text, width) => {
    expect(readPanelWidth(text, 380)).toBe(width);
  });
});

describe("the widest a panel may be", () => {
  it("leaves 360 px right of the sidebar when docked, 48 px of the layer over the view", () => {
    expect(panelMaxWidth(1400, { overlay: false, firstChildRight: 248 })).toBe(792);
    expect(panelMaxWidth(1000, { overlay: true, containerLeft: 56 })).toBe(896);
  });

  it("still gives 320 px in a window too narrow for it", () => {
    expect(panelMaxWidth(800, { overlay: false, firstChildRight: 248 })).toBe(320);
    expect(panelMaxWidth(300, { overlay: true, containerLeft: 56 })).toBe(320);
  });
});

describe("which side panel shows", () => {
  it.each([
    [{}, null],
    [{ app: true }, "app"],
    [{ thread: true, app: true, eventInspector: true }, "thread"],
    [{ todo: true, app: true }, "todo"],
    [{ app: true, eventInspector: true }, "app"],
    [{ thread: false, eventInspector: true }, "eventInspector"],
  ] as const)("%j → %s", (open, kind) => {
    expect(panelPriority(open)).toBe(kind);
  });
});

// A layout of 1400 px: the sidebar ends at 248 px and the panel at the right edge.
function rect(left: number, right: number): DOMRect {
  return {
    left,
    right,
    width: right - left,
    top: 0,
    bottom: 800,
    height: 800,
    x: left,
    y: 0,
  } as DOMRect;
}

function Panel({
  overlay = false,
  layoutRight = 1400,
}: {
  overlay?: boolean;
  layoutRight?: number;
}) {
  const container = useRef<HTMLDivElement | null>(null);
  return (
    <div
      ref={(el) => {
        container.current = el;
        if (el) el.getBoundingClientRect = () => rect(overlay ? 248 : 0, layoutRight);
      }}
    >
      <div ref={(el) => void (el && (el.getBoundingClientRect = () => rect(0, 248)))} />
      <SidePanelPlaceContext.Provider value={{ overlay, container }}>
        <Resizable right={layoutRight} />
      </SidePanelPlaceContext.Provider>
    </div>
  );
}

function Resizable({ right }: { right: number }) {
  const panel = useResizablePanel({
    storageKey: THREAD_WIDTH_KEY,
    defaultWidth: 380,
    label: "Resize thread",
  });
  return (
    <aside
      ref={(el) => {
        if (el) el.getBoundingClientRect = () => rect(right - panel.width, right);
        panel.ref(el);
      }}
      data-testid="panel"
      style={{ width: panel.width }}
    >
      <div {...panel.handleProps} />
      <button type="button" onClick={panel.toggleExpand}>
        {panel.expanded ? "Narrow" : "Widen"}
      </button>
    </aside>
  );
}

const handle = () => screen.getByRole("separator", { name: "Resize thread" });
const width = () => screen.getByTestId("panel").style.width;

describe("the resizable panel", () => {
  it("opens at the stored width, or the default when the stored one is too small", () => {
    stored.set(THREAD_WIDTH_KEY, "200");
    const { unmount } = render(<Panel />);
    expect(width()).toBe("380px");
    unmount();
    stored.set(THREAD_WIDTH_KEY, "500");
    render(<Panel />);
    expect(width()).toBe("500px");
  });

  it("keeps a stored width within the room the layout has", () => {
    stored.set(THREAD_WIDTH_KEY, "1200");
    render(<Panel />);
    // 1400 − (248 + 360)
    expect(width()).toBe("792px");
    expect(handle().getAttribute("aria-valuemax")).toBe("792");
  });

  it("gives 320 px when a narrow window leaves less", () => {
    render(<Panel layoutRight={700} />);
    expect(width()).toBe("320px");
  });

  it("steps with the arrow keys (left widens), Shift for bigger steps, Home and End", () => {
    render(<Panel />);
    const steps: [string, boolean, string][] = [
      ["ArrowLeft", false, "412"],
      ["ArrowLeft", true, "508"],
      ["ArrowRight", false, "476"],
      ["ArrowRight", true, "380"],
      ["Home", false, "320"],
      ["ArrowRight", false, "320"],
      ["End", false, "792"],
      ["ArrowLeft", false, "792"],
    ];
    for (const [key, shiftKey, expected] of steps) {
      fireEvent.keyDown(handle(), { key, shiftKey });
      expect([key, shiftKey, width()]).toEqual([key, shiftKey, `${expected}px`]);
      expect(stored.get(THREAD_WIDTH_KEY)).toBe(expected);
    }
  });

  it("follows a drag to the left and stores the width only on release", () => {
    render(<Panel />);
    fireEvent.pointerDown(handle(), { button: 0, clientX: 1000, pointerId: 1 });
    fireEvent.pointerMove(handle(), { clientX: 900, pointerId: 1 });
    expect(width()).toBe("480px");
    expect(stored.has(THREAD_WIDTH_KEY)).toBe(false);
    fireEvent.pointerMove(handle(), { clientX: 100, pointerId: 1 });
    expect(width()).toBe("792px");
    fireEvent.pointerMove(handle(), { clientX: 1040, pointerId: 1 });
    fireEvent.pointerUp(handle(), { clientX: 1040, pointerId: 1 });
    expect(width()).toBe("340px");
    expect(stored.get(THREAD_WIDTH_KEY)).toBe("340");
  });

  it("puts the stored width back when the system takes the drag away", () => {
    render(<Panel />);
    fireEvent.pointerDown(handle(), { button: 0, clientX: 1000, pointerId: 1 });
    fireEvent.pointerMove(handle(), { clientX: 800, pointerId: 1 });
    fireEvent.pointerCancel(handle(), { pointerId: 1 });
    expect(width()).toBe("380px");
    expect(stored.has(THREAD_WIDTH_KEY)).toBe(false);
  });

  it("resets to the default on double-click", () => {
    stored.set(THREAD_WIDTH_KEY, "600");
    render(<Panel />);
    fireEvent.doubleClick(handle());
    expect(width()).toBe("380px");
    expect(stored.get(THREAD_WIDTH_KEY)).toBe("380");
  });

  it("widens to the maximum and narrows back to the default", () => {
    render(<Panel />);
    fireEvent.click(screen.getByRole("button", { name: "Widen" }));
    expect(width()).toBe("792px");
    fireEvent.click(screen.getByRole("button", { name: "Narrow" }));
    expect(width()).toBe("380px");
  });

  it("over the view, leaves 48 px of the layer", () => {
    stored.set(THREAD_WIDTH_KEY, "2000");
    render(<Panel overlay layoutRight={1000} />);
    // 1000 − (248 + 48)
    expect(width()).toBe("704px");
  });
});
