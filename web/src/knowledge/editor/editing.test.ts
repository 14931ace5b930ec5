// The rich editor set up for pages: what it writes, what it lets in, and its keys.
import type { Editor } from "@tiptap/core";
import { looksLikeMarkdown, markdownToHtml, toMarkdown } from "../../composer/editor";
import { clipboard, makeEditor, pressKey, testKeys, typeText } from "../../composer/editor/testing";
import { restorePageLinks } from "./markdown";

const made: Editor[] = [];

function track(editor: Editor): Editor {
  made.push(editor);
  return editor;
}

function pageEditor(markdown = "", keys = testKeys()): Editor {
  return track(makeEditor(markdown ? markdownToHtml(markdown) : "", keys, [], { page: true }));
}

function written(editor: Editor): string {
  return restorePageLinks(toMarkdown(editor.state.doc));
}

function pasteText(editor: Editor, text: string): void {
  editor.view.pasteText(text, clipboard({ text }));
}

afterEach(() => {
  for (const editor of made.splice(0)) editor.destroy();
  document.body.innerHTML = "";
});

describe("a page's Markdown, loaded and written back", () => {
  it.each([
    ["headings 1 to 4", "# One\n\n## Two\n\n### Three\n\n#### Four"],
    ["a divider", "Above\n\n---\n\nBelow"],
    ["links", "[the guide](https://x.io/guide) and [write to us](mailto:team@x.io)"],
    ["page links", "See [[How we deploy]] and [[how-we-deploy|the guide]]."],
    ["a page link in a heading", "## [[Runbook]] for **deploys**"],
    ["brackets in code", "`[[not a link]]`\n\n```ts\nconst grid = [[1]];\n```"],
    ["a code block's language", "```python\nprint(1)\n```"],
  ])("keeps %s", (_name, markdown) => {
    const editor = pageEditor(markdown);
    expect(written(editor)).toBe(markdown);
  });

  it("keeps page links typed into the editor", () => {
    const editor = pageEditor();
    typeText(editor, "Read [[On call|the rota]] first");
    expect(written(editor)).toBe("Read [[On call|the rota]] first");
  });

  it("drops addresses other than http, https and mailto when a page loads", () => {
    const editor = pageEditor(
      "[a](javascript:alert(1)) [b](data:text/html,x) [c](ftp://x.io) [d](file:///etc/passwd) " +
        "[ok](https://ok.io) [m](mailto:a@b.co)",
    );
    expect(written(editor)).toBe("a b c d [ok](https://ok.io) [m](mailto:a@b.co)");
    expect(editor.view.dom.querySelectorAll("a")).toHaveLength(2);
  });
});

describe("pasting into a page", () => {
  it("drops hostile links from pasted HTML and keeps its headings", () => {
    const editor = pageEditor();
    const html =
      '<h2>Plan</h2><p><a href="ftp://x.io">f</a> <a href="javascript:alert(1)">j</a> ' +
      '<a href="https://ok.io" target="_blank">ok</a></p>';
    editor.view.pasteHTML(html, clipboard({ html, text: "Plan f j ok" }));
    expect(written(editor)).toBe("## Plan\n\nf j [ok](https://ok.io)");
  });

  it("renders pasted Markdown through the one renderer: no hostile links, no scripts", () => {
    const editor = pageEditor();
    pasteText(
      editor,
      '## Plan\n\n[j](javascript:alert(1)) [f](ftp://x.io) [ok](https://ok.io)\n\n<img src=x onerror="window.hacked = 1">',
    );
    expect(written(editor)).toBe("## Plan\n\nj f [ok](https://ok.io)");
    expect(editor.view.dom.querySelector("img, [onerror]")).toBeNull();
    expect((window as { hacked?: number }).hacked).toBeUndefined();
  });

  it.each([
    ["a heading line", "# Plan\nship it", "# Plan\n\nship it"],
    ["a level 4 heading", "#### Small print", "#### Small print"],
    ["five signs, which is no heading here", "##### Tiny", "\\##### Tiny"],
    ["a tag", "#ops is ours", "#ops is ours"],
  ])("pastes %s", (_name, text, expected) => {
    const editor = pageEditor();
    pasteText(editor, text);
    expect(written(editor)).toBe(expected);
  });

  it("leaves a message's heading line as text", () => {
    const editor = track(makeEditor("", testKeys()));
    pasteText(editor, "# Plan");
    expect(toMarkdown(editor.state.doc)).toBe("\\# Plan");
    expect(looksLikeMarkdown("# Plan")).toBe(false);
    expect(looksLikeMarkdown("# Plan", { headings: true })).toBe(true);
  });
});

describe("a page's keys", () => {
  it("starts a new paragraph on Enter and never sends", () => {
    const keys = testKeys();
    const editor = pageEditor("", keys);
    typeText(editor, "one");
    pressKey(editor, { key: "Enter" });
    typeText(editor, "two");
    pressKey(editor, { key: "Enter", ctrlKey: true });
    expect(written(editor)).toBe("one\n\ntwo");
    expect(keys.send).not.toHaveBeenCalled();
  });

  it.each([
    ["Ctrl+Alt+1", { key: "1", keyCode: 49, ctrlKey: true, altKey: true }, "# words"],
    ["Ctrl+Alt+2", { key: "2", keyCode: 50, ctrlKey: true, altKey: true }, "## words"],
    ["Ctrl+Alt+3", { key: "3", keyCode: 51, ctrlKey: true, altKey: true }, "### words"],
    ["Ctrl+Shift+X", { key: "X", keyCode: 88, ctrlKey: true, shiftKey: true }, "~~words~~"],
  ])("%s makes the selection %j", (_name, key, expected) => {
    const editor = pageEditor("words");
    editor.commands.selectAll();
    pressKey(editor, key);
    expect(written(editor)).toBe(expected);
  });

  it.each([
    ["## ", "## Title"],
    ["#### ", "#### Title"],
  ])("makes a heading from %j typed at a line's start", (sign, expected) => {
    const editor = pageEditor();
    typeText(editor, `${sign}Title`);
    expect(written(editor)).toBe(expected);
  });

  it("keeps Ctrl+K for the link editor, away from the app's search", () => {
    const keys = testKeys();
    const editor = pageEditor("", keys);
    const search = vi.fn();
    window.addEventListener("keydown", search);
    try {
      expect(pressKey(editor, { key: "k", ctrlKey: true })).toBe(true);
    } finally {
      window.removeEventListener("keydown", search);
    }
    expect(keys.openLinkEditor).toHaveBeenCalledTimes(1);
    expect(search).not.toHaveBeenCalled();
  });
});
