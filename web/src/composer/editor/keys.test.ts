import type { JSONContent } from "@tiptap/core";
import { toMarkdown } from "./serialize";
import { makeEditor, pressKey, testKeys, typeText } from "./testing";

const para = (text?: string): JSONContent => ({
  type: "paragraph",
  content: text ? [{ type: "text", text }] : [],
});

describe("composer keys", () => {
  it("sends on Enter and on Ctrl+Enter, and adds a line break on Shift+Enter", () => {
    const keys = testKeys();
    const editor = makeEditor("", keys);
    typeText(editor, "hi");
    expect(pressKey(editor, { key: "Enter" })).toBe(true);
    expect(keys.send).toHaveBeenCalledTimes(1);
    pressKey(editor, { key: "Enter", shiftKey: true });
    typeText(editor, "there");
    expect(toMarkdown(editor.state.doc)).toBe("hi\nthere");
    pressKey(editor, { key: "Enter", ctrlKey: true });
    expect(keys.send).toHaveBeenCalledTimes(2);
    editor.destroy();
  });

  it.each([
    ["isComposing", { key: "Enter", isComposing: true }],
    ["key code 229", { key: "Enter", keyCode: 229 }],
  ])("never sends while an input method is composing (%s)", (_name, init) => {
    const keys = testKeys({ intercept: vi.fn(() => true) });
    const editor = makeEditor("", keys);
    typeText(editor, "にほん");
    pressKey(editor, init);
    expect(keys.send).not.toHaveBeenCalled();
    expect(keys.intercept).not.toHaveBeenCalled();
    editor.destroy();
  });

  it("lets open lists take keys first", () => {
    const keys = testKeys({ intercept: vi.fn((e: KeyboardEvent) => e.key === "Enter") });
    const editor = makeEditor("", keys);
    expect(pressKey(editor, { key: "Enter" })).toBe(true);
    expect(keys.send).not.toHaveBeenCalled();
    editor.destroy();
  });

  // Browsers send Escape with key code 27, which the editor would otherwise always mark as used.
  it.each([
    ["nothing open: it stays unused for the page", false, {}, false, true],
    ["an open list takes it", true, {}, true, true],
    [
      "an input method is composing: it stays with the editor",
      false,
      { isComposing: true },
      true,
      false,
    ],
  ])("Escape with %s", (_name, used, init, prevented, asked) => {
    const keys = testKeys({ intercept: vi.fn(() => used) });
    const editor = makeEditor("", keys);
    typeText(editor, "hi");
    expect(pressKey(editor, { key: "Escape", keyCode: 27, ...init })).toBe(prevented);
    expect(keys.intercept).toHaveBeenCalledTimes(asked ? 1 : 0);
    editor.destroy();
  });

  it("keeps Enter for new lines in code blocks and new items in lists, Ctrl+Enter still sends", () => {
    const keys = testKeys();
    const editor = makeEditor(
      {
        type: "doc",
        content: [{ type: "bulletList", content: [{ type: "listItem", content: [para("a")] }] }],
      },
      keys,
    );
    editor.commands.setTextSelection(4);
    pressKey(editor, { key: "Enter" });
    expect(keys.send).not.toHaveBeenCalled();
    expect(editor.state.doc.firstChild?.childCount).toBe(2);
    editor.commands.setContent({
      type: "doc",
      content: [{ type: "codeBlock", content: [{ type: "text", text: "x" }] }],
    });
    editor.commands.setTextSelection(2);
    pressKey(editor, { key: "Enter" });
    pressKey(editor, { key: "Enter", shiftKey: true });
    expect(keys.send).not.toHaveBeenCalled();
    expect(toMarkdown(editor.state.doc)).toBe("```\nx\n\n```");
    pressKey(editor, { key: "Enter", ctrlKey: true });
    expect(keys.send).toHaveBeenCalledTimes(1);
    editor.destroy();
  });

  it("opens the link editor on Ctrl+K without letting the key reach the app", () => {
    const keys = testKeys();
    const editor = makeEditor("", keys);
    const appSearch = vi.fn();
    document.addEventListener("keydown", appSearch);
    pressKey(editor, { key: "k", ctrlKey: true });
    document.removeEventListener("keydown", appSearch);
    expect(keys.openLinkEditor).toHaveBeenCalledTimes(1);
    expect(appSearch).not.toHaveBeenCalled();
    editor.destroy();
  });

  it("edits the last message on ArrowUp only in an empty composer", () => {
    const keys = testKeys({ editLast: vi.fn(() => true) });
    const editor = makeEditor("", keys);
    expect(pressKey(editor, { key: "ArrowUp" })).toBe(true);
    typeText(editor, "x");
    expect(pressKey(editor, { key: "ArrowUp" })).toBe(false);
    expect(keys.editLast).toHaveBeenCalledTimes(1);
    editor.destroy();
  });

  it.each([
    [{ key: "X", ctrlKey: true, shiftKey: true, keyCode: 88 }, "~~word~~"],
    [{ key: "(", ctrlKey: true, shiftKey: true, keyCode: 57 }, "> word"],
    [{ key: "C", ctrlKey: true, shiftKey: true, keyCode: 67 }, "`word`"],
    [{ key: "C", ctrlKey: true, altKey: true, shiftKey: true, keyCode: 67 }, "```\nword\n```"],
  ])("formats with %j", (init, expected) => {
    const editor = makeEditor({ type: "doc", content: [para("word")] });
    editor.commands.selectAll();
    pressKey(editor, init);
    expect(toMarkdown(editor.state.doc)).toBe(expected);
    editor.destroy();
  });
});

describe("typing shortcuts", () => {
  function typed(...steps: (string | "BREAK")[]) {
    const editor = makeEditor("", testKeys());
    for (const step of steps) {
      if (step === "BREAK") pressKey(editor, { key: "Enter", shiftKey: true });
      else typeText(editor, step);
    }
    return editor;
  }

  it.each<[string, (string | "BREAK")[], string]>([
    ["~text~ after a space", ["say ~this~ "], "say ~~this~~"],
    ["~text~ at the start", ["~this~ now"], "~~this~~ now"],
    ["no strike inside a word", ["a~b~ c"], "a\\~b\\~ c"],
    ["a third backquote at the start", ["```", "let x = 1"], "```\nlet x = 1\n```"],
    [
      "a third backquote after a line break",
      ["intro", "BREAK", "```", "code"],
      "intro\n\n```\ncode\n```",
    ],
    ["```ts and a space choose the language", ["```ts const a = 1"], "```ts\nconst a = 1\n```"],
    ["```ts after a line break", ["intro", "BREAK", "```ts x"], "intro\n\n```ts\nx\n```"],
    ["a first word that isn't a language stays code", ["```const a"], "```\nconst a\n```"],
    ["only the fence's first space counts", ["```const ts x"], "```\nconst ts x\n```"],
    ["a bullet after a line break", ["intro", "BREAK", "- one"], "intro\n\n- one"],
    ["a plus after a line break", ["intro", "BREAK", "+ one"], "intro\n\n- one"],
    ["a star after a line break", ["intro", "BREAK", "* one"], "intro\n\n- one"],
    ["a numbered item keeps its number", ["intro", "BREAK", "4. four"], "intro\n\n4. four"],
    ["a quote after a line break", ["intro", "BREAK", "> said"], "intro\n\n> said"],
    ["a dash mid-line stays", ["a - b"], "a - b"],
  ])("%s", (_name, steps, expected) => {
    const editor = typed(...steps);
    expect(toMarkdown(editor.state.doc)).toBe(expected);
    editor.destroy();
  });

  it("moves the rest of the paragraph into the new block", () => {
    const editor = makeEditor("", testKeys());
    typeText(editor, "intro");
    pressKey(editor, { key: "Enter", shiftKey: true });
    typeText(editor, "-rest of it");
    editor.commands.setTextSelection(8);
    typeText(editor, " ");
    expect(toMarkdown(editor.state.doc)).toBe("intro\n\n- rest of it");
    editor.destroy();
  });

  it("chooses the language of ```word followed by a space after a line break", () => {
    const editor = makeEditor("", testKeys());
    typeText(editor, "intro");
    pressKey(editor, { key: "Enter", shiftKey: true });
    // Typed out of order, the way the third backquote doesn't fire first.
    typeText(editor, "``ts");
    editor.commands.setTextSelection(7);
    editor.commands.insertContent("`");
    editor.commands.setTextSelection(12);
    typeText(editor, " ");
    const code = editor.state.doc.lastChild!;
    expect(code.type.name).toBe("codeBlock");
    expect(code.attrs).toMatchObject({ language: "ts", autoLanguage: false });
    editor.destroy();
  });

  it("turns a tab after a marker into a list like a space does", () => {
    const editor = makeEditor("", testKeys());
    typeText(editor, "intro");
    pressKey(editor, { key: "Enter", shiftKey: true });
    typeText(editor, "2.");
    expect(pressKey(editor, { key: "Tab" })).toBe(true);
    typeText(editor, "two");
    expect(toMarkdown(editor.state.doc)).toBe("intro\n\n2. two");
    editor.destroy();
  });
});
