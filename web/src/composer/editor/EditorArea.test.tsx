import { act, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { EditorArea } from "./EditorArea";
import { useComposerEditor, type ComposerKeys } from "./useComposerEditor";
import { LinkEditor } from "./LinkEditor";
import { testKeys, typeText } from "./testing";
import type { Editor } from "@tiptap/react";

let current: Editor | null = null;

function Host(props: {
  initial?: string;
  placeholder?: string;
  keys?: ComposerKeys;
  onChange?: (markdown: string, plain: string) => void;
}) {
  const editor = useComposerEditor({
    initialMarkdown: props.initial ?? "",
    placeholder: props.placeholder ?? "Message",
    editable: true,
    onChange: props.onChange ?? (() => {}),
    keys: props.keys ?? testKeys(),
  });
  current = editor;
  const [linking, setLinking] = useState(false);
  return (
    <>
      <EditorArea editor={editor} />
      <button onClick={() => setLinking(true)}>link</button>
      {linking && editor && <LinkEditor editor={editor} onClose={() => setLinking(false)} />}
    </>
  );
}

describe("useComposerEditor and EditorArea", () => {
  it("gives the editable element its role, label and classes, following the placeholder", () => {
    const { rerender } = render(<Host placeholder="Message #random" />);
    const box = screen.getByRole("textbox", { name: "Message #random" });
    expect(box).toHaveClass("pm-composer__input", "pm-body", "pm-editor");
    expect(box).toHaveAttribute("aria-multiline", "true");
    expect(box).toHaveAttribute("autocapitalize", "off");
    expect(box).toHaveAttribute("autocorrect", "off");
    rerender(<Host placeholder="Reply…" />);
    expect(screen.getByRole("textbox", { name: "Reply…" })).toBeInTheDocument();
    expect(box.querySelector("[data-placeholder]")?.getAttribute("data-placeholder")).toBe(
      "Reply…",
    );
  });

  it("opens with the Markdown and reports Markdown and plain text on every change", () => {
    const onChange = vi.fn();
    render(<Host initial={"**hi** there"} onChange={onChange} />);
    expect(screen.getByRole("textbox").querySelector("strong")?.textContent).toBe("hi");
    act(() => {
      current!.commands.focus("end");
      typeText(current!, " 2*3");
    });
    expect(onChange).toHaveBeenLastCalledWith("**hi** there 2\\*3", "hi there 2*3");
  });

  it("reads the newest keys each time", () => {
    const first = testKeys();
    const second = testKeys();
    const { rerender } = render(<Host keys={first} />);
    rerender(<Host keys={second} />);
    fireEvent.keyDown(screen.getByRole("textbox"), { key: "Enter" });
    expect(first.send).not.toHaveBeenCalled();
    expect(second.send).toHaveBeenCalledTimes(1);
  });
});

describe("LinkEditor", () => {
  it("refuses other schemes, then links the text and leaves the mark off for what follows", () => {
    const onChange = vi.fn();
    render(<Host initial="read the docs" onChange={onChange} />);
    act(() => void current!.commands.setTextSelection({ from: 10, to: 14 }));
    fireEvent.click(screen.getByText("link"));
    expect(screen.getByRole("dialog", { name: "Add a link" })).toBeInTheDocument();
    expect(screen.getByLabelText("Text")).toHaveValue("docs");
    const link = screen.getByLabelText("Link");
    fireEvent.change(link, { target: { value: "ftp://x" } });
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    expect(screen.getByRole("alert")).toHaveTextContent("Links start with http, https or mailto.");
    fireEvent.change(link, { target: { value: "x.com/a b" } });
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    act(() => typeText(current!, "!"));
    expect(onChange).toHaveBeenLastCalledWith(
      "read the [docs](https://x.com/a%20b)!",
      expect.any(String),
    );
  });

  it("edits and removes an existing link", () => {
    const onChange = vi.fn();
    render(<Host initial="see [docs](https://a.io) now" onChange={onChange} />);
    act(() => void current!.commands.setTextSelection(7));
    fireEvent.click(screen.getByText("link"));
    expect(screen.getByRole("dialog", { name: "Edit link" })).toBeInTheDocument();
    expect(screen.getByLabelText("Text")).toHaveValue("docs");
    expect(screen.getByLabelText("Link")).toHaveValue("https://a.io");
    fireEvent.click(screen.getByRole("button", { name: "Remove link" }));
    expect(onChange).toHaveBeenLastCalledWith("see docs now", "see docs now");
  });

  it("asks for a link when the field is empty", () => {
    render(<Host initial="x" />);
    fireEvent.click(screen.getByText("link"));
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    expect(screen.getByRole("alert")).toHaveTextContent("Paste or type the link.");
  });
});
