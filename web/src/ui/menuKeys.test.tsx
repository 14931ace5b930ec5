import { fireEvent, render, screen } from "@testing-library/react";
import { menuKeyDown, menuStep, type MenuKeyOptions } from "./menuKeys";

describe("menu keys", () => {
  it.each([
    ["ArrowDown", -1, 0],
    ["ArrowDown", 2, 3],
    ["ArrowDown", 4, 0],
    ["ArrowUp", 0, 4],
    ["ArrowUp", -1, 4],
    ["ArrowUp", 3, 2],
    ["Home", 3, 0],
    ["End", 1, 4],
    ["Enter", 1, null],
  ])("%s from %i of 5 goes to %s", (key, at, next) => {
    expect(menuStep(key, at, 5)).toBe(next);
  });

  function Menu({ close, options }: { close: () => void; options?: MenuKeyOptions }) {
    return (
      <div role="menu" aria-label="Options" onKeyDown={(e) => menuKeyDown(e, close, options)}>
        <button type="button" role="menuitem">
          Copy
        </button>
        <button type="button" role="menuitem" disabled>
          Share
        </button>
        <button type="button" role="menuitemcheckbox" aria-checked>
          Follow
        </button>
        <button type="button" role="menuitemradio" aria-checked={false}>
          Mute
        </button>
      </div>
    );
  }

  it("walks every kind of item and passes over disabled ones", () => {
    render(<Menu close={() => {}} />);
    const menu = screen.getByRole("menu");
    const focused = () => document.activeElement?.textContent;
    screen.getByText("Copy").focus();
    fireEvent.keyDown(menu, { key: "ArrowDown" });
    expect(focused()).toBe("Follow");
    fireEvent.keyDown(menu, { key: "ArrowDown" });
    expect(focused()).toBe("Mute");
    fireEvent.keyDown(menu, { key: "ArrowDown" });
    expect(focused()).toBe("Copy");
    fireEvent.keyDown(menu, { key: "End" });
    expect(focused()).toBe("Mute");
    fireEvent.keyDown(menu, { key: "Home" });
    expect(focused()).toBe("Copy");
  });

  it("closes on Escape without letting the key reach what is around the menu", () => {
    const close = vi.fn();
    const around = vi.fn();
    render(
      <div onKeyDown={around}>
        <Menu close={close} />
      </div>,
    );
    fireEvent.keyDown(screen.getByRole("menu"), { key: "Escape" });
    expect(close).toHaveBeenCalledTimes(1);
    expect(around).not.toHaveBeenCalled();
  });

  it.each<[string, MenuKeyOptions | undefined, boolean, boolean]>([
    // [case, options, closes, focus stays (the key's default is prevented)]
    ["left alone", undefined, false, false],
    ["closing like Escape", { tab: "close" }, true, true],
  ])("Tab %s", (_name, options, closes, prevented) => {
    const close = vi.fn();
    render(<Menu close={close} options={options} />);
    const moved = fireEvent.keyDown(screen.getByRole("menu"), { key: "Tab" });
    expect(close).toHaveBeenCalledTimes(closes ? 1 : 0);
    expect(moved).toBe(!prevented);
  });

  it("Tab with a handler calls it and lets focus move on", () => {
    const close = vi.fn();
    const leave = vi.fn();
    render(<Menu close={close} options={{ tab: leave }} />);
    expect(fireEvent.keyDown(screen.getByRole("menu"), { key: "Tab" })).toBe(true);
    expect(leave).toHaveBeenCalledTimes(1);
    expect(close).not.toHaveBeenCalled();
  });

  it("a typed letter goes to the first enabled item starting with it, never into a field", () => {
    render(
      <div role="menu" aria-label="Options" onKeyDown={(e) => menuKeyDown(e, () => {})}>
        <input aria-label="Find" />
        <button type="button" role="menuitem" disabled>
          Move left
        </button>
        <button type="button" role="menuitem">
          Rename
        </button>
        <button type="button" role="menuitem">
          Move right
        </button>
        <button type="button" role="menuitem">
          More
        </button>
      </div>,
    );
    const menu = screen.getByRole("menu");
    const focused = () => document.activeElement?.textContent;
    screen.getByText("Rename").focus();
    fireEvent.keyDown(menu, { key: "m" });
    expect(focused()).toBe("Move right");
    fireEvent.keyDown(menu, { key: "R" });
    expect(focused()).toBe("Rename");
    // No item starts with it: the key is left alone.
    expect(fireEvent.keyDown(menu, { key: "z" })).toBe(true);
    expect(focused()).toBe("Rename");
    fireEvent.keyDown(menu, { key: "m", ctrlKey: true });
    expect(focused()).toBe("Rename");
    const field = screen.getByRole("textbox");
    field.focus();
    fireEvent.keyDown(field, { key: "m" });
    expect(document.activeElement).toBe(field);
  });
});
