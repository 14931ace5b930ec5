import { fireEvent, render, screen } from "@testing-library/react";
import { ValueView } from "./ValueView";
import type { ReadContext } from "./logic";

const opened = vi.hoisted(() => [] as string[]);
vi.mock("../../desktop", () => ({ openLink: (url: string) => opened.push(url) }));

const ctx: ReadContext = { member: () => undefined, now: new Date(2026, 2, 18), locale: "en-US" };

describe("values on screen", () => {
  it.each([
    ["javascript:alert(1)", "javascript:alert(1)"],
    ["data:text/html,<b>x</b>", "data:text/html,<b>x</b>"],
    ["not a link", "not a link"],
  ])("shows %s as text, never a link", (value, text) => {
    const { container } = render(<ValueView value={value} def={{ type: "url" }} ctx={ctx} />);
    expect(container.querySelector("a")).toBeNull();
    expect(container.textContent).toBe(text);
  });

  it("links http(s) addresses without their scheme, opened through the desktop opener", () => {
    render(<ValueView value="https://example.com/notes" def={{ type: "url" }} ctx={ctx} />);
    fireEvent.click(screen.getByRole("link", { name: "example.com/notes" }));
    expect(opened).toEqual(["https://example.com/notes"]);
  });

  it("draws markup in values as text", () => {
    const { container } = render(
      <ValueView value="<img src=x onerror=alert(1)>" def={{ type: "long_text" }} ctx={ctx} />,
    );
    expect(container.querySelector("img")).toBeNull();
    expect(container.textContent).toBe("<img src=x onerror=alert(1)>");
  });

  it("colours select chips by their option and shows every multi-select value", () => {
    const def = { type: "multi_select", options: ["a", "b"] };
    const { container } = render(<ValueView value={["b", "zz"]} def={def} ctx={ctx} />);
    const chips = [...container.querySelectorAll(".pm-data-chip")];
    expect(chips.map((c) => [c.textContent, c.getAttribute("data-tone")])).toEqual([
      ["b", "pine"],
      ["zz", "clay"],
    ]);
  });
});
