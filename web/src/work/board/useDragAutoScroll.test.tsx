import { fireEvent, render } from "@testing-library/react";
import { useRef } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useDragAutoScroll, type DragAutoScroll } from "./useDragAutoScroll";

/** Frames run only when the test says so. */
let frames = new Map<number, FrameRequestCallback>();
let nextFrame = 0;
const runFrame = () => {
  const due = [...frames.values()];
  frames = new Map();
  for (const run of due) run(0);
};

beforeEach(() => {
  frames = new Map();
  vi.stubGlobal("requestAnimationFrame", (run: FrameRequestCallback) => {
    frames.set(++nextFrame, run);
    return nextFrame;
  });
  vi.stubGlobal("cancelAnimationFrame", (id: number) => frames.delete(id));
  vi.stubGlobal("innerWidth", 1000);
  vi.stubGlobal("innerHeight", 800);
});
afterEach(() => vi.unstubAllGlobals());

const box = (left: number, top: number, right: number, bottom: number) =>
  ({ left, top, right, bottom, width: right - left, height: bottom - top }) as DOMRect;

let hook: DragAutoScroll;
function Scene() {
  const board = useRef<HTMLDivElement>(null);
  hook = useDragAutoScroll(board);
  return (
    <div data-testid="body" style={{ overflowY: "auto" }}>
      <div data-testid="board" ref={board} />
    </div>
  );
}

function mount() {
  const view = render(<Scene />);
  const body = view.getByTestId("body");
  const board = view.getByTestId("board");
  // The work body sits at 200..1000 × 100..700; the board runs wider than it, from 150 to 1400.
  body.getBoundingClientRect = () => box(200, 100, 1000, 700);
  board.getBoundingClientRect = () => box(150, 120, 1400, 600);
  return { ...view, body, board };
}

// A mouse event of the drag's type: the test DOM has no DragEvent with a pointer position.
const pointAt = (x: number, y: number) =>
  fireEvent(document, new MouseEvent("dragover", { clientX: x, clientY: y }));

describe("auto-scroll while dragging", () => {
  it("steps each frame near the clipped edges, growing toward them", () => {
    const { board, body } = mount();
    hook.start();
    pointAt(1000 - 48, 300); // halfway into the right zone of the clipped board: 10 a frame
    runFrame();
    expect(board.scrollLeft).toBe(10);
    runFrame();
    expect(board.scrollLeft).toBe(20);
    pointAt(500, 700 - 1); // at the work body's bottom edge
    runFrame();
    expect([board.scrollLeft, body.scrollTop]).toEqual([20, 20]);
    pointAt(500, 400); // in the middle: nothing moves
    runFrame();
    expect([board.scrollLeft, body.scrollTop]).toEqual([20, 20]);
  });

  it.each([
    ["stopped at drop or drag end", () => hook.stop()],
    ["unmounted", (view: ReturnType<typeof mount>) => view.unmount()],
  ])("leaves no frame running once %s", (_case, end) => {
    const view = mount();
    hook.start();
    pointAt(990, 300);
    runFrame();
    expect(frames.size).toBe(1);
    end(view);
    expect(frames.size).toBe(0);
    // The pointer is no longer followed either.
    const before = view.board.scrollLeft;
    pointAt(995, 300);
    runFrame();
    expect(view.board.scrollLeft).toBe(before);
  });

  it("a second start doesn't leave the first loop running", () => {
    mount();
    hook.start();
    hook.start();
    expect(frames.size).toBe(1);
  });
});
