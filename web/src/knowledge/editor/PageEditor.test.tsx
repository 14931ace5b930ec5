import { act, fireEvent, render, screen } from "@testing-library/react";
import type { Editor } from "@tiptap/core";
import { Suspense, useState } from "react";
import { typeText } from "../../composer/editor/testing";
import { LazyPageEditor } from "./lazy";
import { KEPT_AS_MARKDOWN, PAGE_PLACEHOLDER, PageEditor, RICH_TEXT_BLOCKED } from "./PageEditor";

const TABLE = "| a | b |\n| --- | --- |";
let written: string[] = [];

function Host({ initial, placeholder }: { initial: string; placeholder?: string }) {
  const [value, setValue] = useState(initial);
  return (
    <PageEditor
      value={value}
      placeholder={placeholder}
      onChange={(markdown) => {
        written.push(markdown);
        setValue(markdown);
      }}
    />
  );
}

const richButton = () => screen.getByRole("button", { name: "Rich text" });
const markdownButton = () => screen.getByRole("button", { name: "Markdown" });
const markdownBox = () => screen.queryByRole("textbox", { name: "Page text, in Markdown" });
const richBox = (name = PAGE_PLACEHOLDER) => screen.queryByRole("textbox", { name });

/** The Tiptap editor behind the rich text box. */
function richEditor(name = PAGE_PLACEHOLDER): Editor {
  return (richBox(name) as HTMLElement & { editor: Editor }).editor;
}

beforeEach(() => {
  written = [];
});

describe("the page editor's modes", () => {
  it("opens a page the rich editor can hold in rich text", () => {
    render(<Host initial={"# Plan\n\nSee [[Runbook]]."} />);
    expect(richButton()).toHaveAttribute("aria-pressed", "true");
    expect(richButton()).toBeEnabled();
    expect(richBox()).toHaveTextContent("PlanSee [[Runbook]].");
    expect(markdownBox()).toBeNull();
    expect(screen.queryByText(KEPT_AS_MARKDOWN)).toBeNull();
  });

  it("opens a page with a table in Markdown, with Rich text disabled and why", () => {
    render(<Host initial={`Intro\n\n${TABLE}`} />);
    expect(markdownBox()).toHaveValue(`Intro\n\n${TABLE}`);
    expect(richBox()).toBeNull();
    expect(richButton()).toBeDisabled();
    expect(richButton()).toHaveAttribute("title", RICH_TEXT_BLOCKED);
    expect(markdownButton()).toHaveAttribute("aria-pressed", "true");
    expect(screen.getByText(KEPT_AS_MARKDOWN)).toBeInTheDocument();
  });

  it("rebuilds the rich editor from the Markdown as it is when switching back", () => {
    render(<Host initial="First draft" />);
    fireEvent.click(markdownButton());
    fireEvent.change(markdownBox()!, { target: { value: `Second\n\n${TABLE}` } });
    expect(richButton()).toBeDisabled();
    fireEvent.change(markdownBox()!, { target: { value: "## Second\n\nSee [[Runbook]]" } });
    expect(richButton()).toBeEnabled();
    fireEvent.click(richButton());
    expect(richBox()!.querySelector("h2")).toHaveTextContent("Second");
    act(() => {
      richEditor().commands.focus("end");
      typeText(richEditor(), "!");
    });
    expect(written.at(-1)).toBe("## Second\n\nSee [[Runbook]]!");
  });

  it("leaves rich text for good when the text stops being one it can hold", () => {
    const onChange = vi.fn();
    const { rerender } = render(<PageEditor value="Plain" onChange={onChange} />);
    expect(richBox()).not.toBeNull();
    rerender(<PageEditor value={`Plain\n\n${TABLE}`} onChange={onChange} />);
    expect(markdownBox()).toHaveValue(`Plain\n\n${TABLE}`);
    expect(richButton()).toBeDisabled();
    rerender(<PageEditor value="Plain" onChange={onChange} />);
    expect(markdownBox()).toHaveValue("Plain");
    expect(richButton()).toBeEnabled();
    expect(onChange).not.toHaveBeenCalled();
  });
});

describe("the rich page editor", () => {
  it("writes each change back as page Markdown", () => {
    render(<Host initial="See [[How we deploy]] and [[how-we-deploy|the guide]]" />);
    act(() => {
      richEditor().commands.focus("end");
      typeText(richEditor(), ", then *ship*");
    });
    expect(written.at(-1)).toBe(
      "See [[How we deploy]] and [[how-we-deploy|the guide]], then *ship*",
    );
  });

  it("offers headings and the divider before the formats, each doing what it says", () => {
    render(<Host initial="Title" />);
    const toolbar = screen.getByRole("toolbar", { name: "Formatting" });
    const labels = [...toolbar.querySelectorAll("button")].map((b) => b.getAttribute("aria-label"));
    expect(labels.slice(0, 6)).toEqual([
      "Heading 1 (Ctrl+Alt+1)",
      "Heading 2 (Ctrl+Alt+2)",
      "Heading 3 (Ctrl+Alt+3)",
      "Divider",
      "Bold (Ctrl+B)",
      "Italic (Ctrl+I)",
    ]);
    act(() => richEditor().commands.focus("end"));
    const heading2 = screen.getByRole("button", { name: "Heading 2 (Ctrl+Alt+2)" });
    fireEvent.click(heading2);
    expect(written.at(-1)).toBe("## Title");
    expect(heading2).toHaveAttribute("aria-pressed", "true");
    fireEvent.click(screen.getByRole("button", { name: "Divider" }));
    expect(written.at(-1)).toMatch(/^## Title\n\n---/);
  });

  it("opens the link editor with Ctrl+K", () => {
    render(<Host initial="Docs" />);
    act(() => richEditor().commands.selectAll());
    fireEvent.keyDown(richBox()!, { key: "k", ctrlKey: true });
    fireEvent.change(screen.getByRole("textbox", { name: "Link" }), {
      target: { value: "x.io/docs" },
    });
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    expect(written.at(-1)).toBe("[Docs](https://x.io/docs)");
  });

  it.each([
    ["the page's own placeholder", undefined, PAGE_PLACEHOLDER],
    ["a given placeholder", "Describe the task", "Describe the task"],
  ])("shows %s in both modes", (_name, placeholder, shown) => {
    render(<Host initial="" placeholder={placeholder} />);
    expect(richBox(shown)).not.toBeNull();
    fireEvent.click(markdownButton());
    expect(markdownBox()).toHaveAttribute("placeholder", shown);
  });
});

describe("the page editor's own chunk", { timeout: 30_000 }, () => {
  it("loads on demand", async () => {
    render(
      <Suspense fallback={<p>Loading…</p>}>
        <LazyPageEditor value="Hello" onChange={() => {}} />
      </Suspense>,
    );
    expect(await screen.findByRole("textbox", { name: PAGE_PLACEHOLDER })).toHaveTextContent(
      "Hello",
    );
  });
});
