import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { EditorArea } from "./EditorArea";
import { makeEditor } from "./testing";

function setup() {
  const editor = makeEditor({
    type: "doc",
    content: [{ type: "codeBlock", content: [{ type: "text", text: "x = 1" }] }],
  });
  render(<EditorArea editor={editor} />);
  const button = screen.getByRole("button", { name: "Code language: Auto-detect" });
  act(() => button.click());
  return { editor, search: screen.getByRole("searchbox", { name: "Search languages" }) };
}

describe("language picker", () => {
  it("filters, moves with wrapping arrows and chooses with Enter", () => {
    const { editor, search } = setup();
    expect(screen.getAllByRole("option")).toHaveLength(25);
    fireEvent.keyDown(search, { key: "ArrowUp" });
    expect(screen.getAllByRole("option").at(-1)).toHaveAttribute("aria-selected", "true");
    fireEvent.change(search, { target: { value: "java" } });
    expect(screen.getAllByRole("option").map((o) => o.textContent)).toEqual([
      "Javajsp",
      "JavaScriptjavascript, jsx",
    ]);
    fireEvent.keyDown(search, { key: "ArrowDown" });
    fireEvent.keyDown(search, { key: "Enter" });
    expect(editor.state.doc.firstChild!.attrs).toMatchObject({
      language: "js",
      autoLanguage: false,
    });
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(screen.getByRole("button", { name: "Code language: JavaScript" })).toBeInTheDocument();
    editor.destroy();
  });

  it("takes the focus, says when nothing matches and closes on Escape or a click outside", async () => {
    const { editor, search } = setup();
    expect(search).toHaveFocus();
    fireEvent.change(search, { target: { value: "cobol" } });
    expect(screen.getByText("No language by that name")).toBeInTheDocument();
    fireEvent.keyDown(search, { key: "Escape" });
    expect(screen.queryByRole("listbox")).toBeNull();
    // Back to the editor (it focuses on the next frame).
    await waitFor(() => expect(editor.view.dom).toHaveFocus());
    act(() => screen.getByRole("button", { name: "Code language: Auto-detect" }).click());
    expect(screen.getByRole("listbox")).toBeInTheDocument();
    fireEvent.mouseDown(document.body);
    expect(screen.queryByRole("listbox")).toBeNull();
    editor.destroy();
  });
});
