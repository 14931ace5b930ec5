import { fireEvent, render, screen } from "@testing-library/react";
import { SidebarResizer } from "./SidebarResizer";

function mount(width: number, windowWidth: number) {
  const onCommit = vi.fn();
  const onPreview = vi.fn();
  render(
    <SidebarResizer
      width={width}
      windowWidth={windowWidth}
      onPreview={onPreview}
      onCommit={onCommit}
    />,
  );
  return {
    sep: screen.getByRole("separator", { name: "Resize the sidebar" }),
    onCommit,
    onPreview,
  };
}

describe("the sidebar's edge", () => {
  it.each([
    ["ArrowRight", false, 1400, 264],
    ["ArrowRight", true, 1400, 296],
    ["End", false, 1400, 480],
    ["End", false, 1000, 450],
    ["Home", false, 1400, 200],
  ])("%s (shift %s) in a %s px window stores %s", (key, shiftKey, win, stored) => {
    const { sep, onCommit } = mount(248, win);
    fireEvent.keyDown(sep, { key, shiftKey });
    expect(onCommit).toHaveBeenCalledWith(stored);
  });

  it("resets on double-click and ignores other keys", () => {
    const { sep, onCommit } = mount(300, 1400);
    fireEvent.keyDown(sep, { key: "ArrowUp" });
    expect(onCommit).not.toHaveBeenCalled();
    fireEvent.doubleClick(sep);
    expect(onCommit).toHaveBeenCalledWith(248);
    expect(sep).toHaveAttribute("title", "Drag to resize · double-click to reset");
  });

  it("stores the width on release, and drops the preview of a drag that ends where it began or is cancelled", () => {
    const { sep, onCommit, onPreview } = mount(248, 1400);
    fireEvent.pointerDown(sep, { button: 0, clientX: 248 });
    fireEvent.pointerMove(sep, { clientX: 300 });
    expect(onPreview).toHaveBeenLastCalledWith(300);
    fireEvent.pointerMove(sep, { clientX: 248 });
    fireEvent.pointerUp(sep);
    expect(onCommit).not.toHaveBeenCalled();
    expect(onPreview).toHaveBeenLastCalledWith(null);

    fireEvent.pointerDown(sep, { button: 0, clientX: 248 });
    fireEvent.pointerMove(sep, { clientX: 320 });
    fireEvent.pointerCancel(sep);
    expect(onPreview).toHaveBeenLastCalledWith(null);
    fireEvent.pointerUp(sep);
    expect(onCommit).not.toHaveBeenCalled();

    fireEvent.pointerDown(sep, { button: 0, clientX: 248 });
    fireEvent.pointerMove(sep, { clientX: 900 });
    fireEvent.pointerUp(sep);
    expect(onCommit).toHaveBeenCalledWith(480);
  });
});
