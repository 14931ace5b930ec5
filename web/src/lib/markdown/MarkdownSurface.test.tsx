import { fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MarkdownSurface, useMarkdownSurface } from "./MarkdownSurface";
import { renderBody } from "./render";

function showBody(html: string, onClick = vi.fn()) {
  const open = vi.fn();
  render(<MarkdownSurface html={html} open={open} onClick={onClick} data-testid="body" />);
  return { open, onClick };
}

describe("a Markdown surface", () => {
  it.each([
    ["a Markdown link", "[docs](https://x.io/docs)", "docs", "https://x.io/docs"],
    ["a bare domain", "see x.io/a.", "x.io/a", "https://x.io/a"],
    ["an e-mail address", "mail ada@x.io", "ada@x.io", "mailto:ada@x.io"],
    ["a link around other markup", "[**bold** words](http://x.io)", "bold", "http://x.io"],
  ])("opens %s with the system's opener, not the page", async (_name, markdown, text, address) => {
    const { open, onClick } = showBody(renderBody(markdown));
    const click = fireEvent.click(screen.getByText(text));
    expect(click).toBe(false);
    expect(open).toHaveBeenCalledWith(address);
    expect(onClick).toHaveBeenCalledOnce();
  });

  it.each([
    ["a page-relative address", '<a href="/settings">x</a>'],
    ["a fragment", '<a href="#top">x</a>'],
    ["an address in SVG", '<svg><a href="/x"><text>x</text></a></svg>'],
  ])("keeps the page where it is for %s and opens nothing", (_name, html) => {
    const { open } = showBody(html);
    expect(fireEvent.click(screen.getByText("x"))).toBe(false);
    expect(open).not.toHaveBeenCalled();
  });

  it("takes over a middle click too, and leaves other clicks alone", () => {
    const { open, onClick } = showBody('<a href="https://x.io">x</a> text');
    expect(
      fireEvent(
        screen.getByText("x"),
        new MouseEvent("auxclick", { bubbles: true, cancelable: true, button: 1 }),
      ),
    ).toBe(false);
    expect(open).toHaveBeenCalledWith("https://x.io");
    expect(fireEvent.click(screen.getByTestId("body"))).toBe(true);
    expect(onClick).toHaveBeenCalledOnce();
  });

  it("never submits a form", async () => {
    const outer = vi.fn((e: SubmitEvent) => e.defaultPrevented);
    document.addEventListener("submit", outer);
    try {
      showBody('<form action="https://evil.example"><button type="submit">Go</button></form>');
      await userEvent.click(screen.getByRole("button", { name: "Go" }));
      expect(outer).toHaveReturnedWith(true);
    } finally {
      document.removeEventListener("submit", outer);
    }
  });

  it("gives other surfaces the same handlers", async () => {
    const open = vi.fn();
    function Preview() {
      const surface = useMarkdownSurface(open);
      return <section {...surface} dangerouslySetInnerHTML={{ __html: renderBody("x.io") }} />;
    }
    render(<Preview />);
    await userEvent.click(screen.getByRole("link", { name: "x.io" }));
    expect(open).toHaveBeenCalledWith("https://x.io");
  });
});
