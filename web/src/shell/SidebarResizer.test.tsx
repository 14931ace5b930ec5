import { fireEvent, render, screen } from "@testing-library/react";
import { SidebarResizer } from "./SidebarResizer";

function mount(width: number, windowWidth: number) {
  const onCommit = vi.fn();
  render(
    <SidebarResizer
      width={width}
      windowWidth={windowWidth}
      onPreview={() => {}}
      onCommit={onCommit}
    />,
  );
  return { sep: screen.getByRole("separator", { name: "Resize the sidebar" }), onCommit };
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
});
