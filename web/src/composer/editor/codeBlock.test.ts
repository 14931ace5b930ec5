import { chooseLanguage, pickerStore } from "./codeBlock";
import { filterEntries, languageButton, pickerEntries, pickerPlace } from "./codeLanguage";
import { makeEditor } from "./testing";
import { markdownToHtml } from "./paste";
import { toMarkdown } from "./serialize";

const PYTHON = "def greet(name):\n    print(f'hello {name}')\n    return None\n";

describe("code block language", () => {
  afterEach(() => vi.useRealTimers());

  it("detects the language 450 ms after the code last changed, until one is chosen", () => {
    vi.useFakeTimers();
    const editor = makeEditor({
      type: "doc",
      content: [{ type: "codeBlock", content: [{ type: "text", text: PYTHON }] }],
    });
    const block = () => editor.state.doc.firstChild!;
    vi.advanceTimersByTime(449);
    expect(block().attrs.language).toBeNull();
    vi.advanceTimersByTime(1);
    expect(block().attrs).toMatchObject({ language: "python", autoLanguage: true });
    expect(editor.view.dom.querySelector(".pm-editor-code__lang")?.textContent).toBe("Python auto");

    chooseLanguage(editor, 0, "ts");
    vi.advanceTimersByTime(1000);
    expect(block().attrs).toMatchObject({ language: "ts", autoLanguage: false });
    expect(toMarkdown(editor.state.doc)).toMatch(/^```ts\n/);

    chooseLanguage(editor, 0, null);
    expect(block().attrs).toMatchObject({ language: "python", autoLanguage: true });
    editor.destroy();
  });

  it("takes a block's language from a language- class, else detects it", () => {
    const editor = makeEditor(markdownToHtml("```go\nx\n```\n\n```\ny\n```"));
    const [chosen, detected] = [editor.state.doc.child(0), editor.state.doc.child(1)];
    expect(chosen.attrs).toMatchObject({ language: "go", autoLanguage: false });
    expect(detected.attrs).toMatchObject({ language: null, autoLanguage: true });
    editor.destroy();
  });

  it.each([
    [
      { language: null, autoLanguage: true },
      "Auto-detect",
      "Code language",
      "Code language: Auto-detect",
    ],
    [
      { language: "python", autoLanguage: true },
      "Python",
      "Language: detected from the code. Choose one to set it.",
      "Code language: Python (detected)",
    ],
    [
      { language: "ts", autoLanguage: false },
      "TypeScript",
      "Code language",
      "Code language: TypeScript",
    ],
    [{ language: "zig", autoLanguage: false }, "zig", "Code language", "Code language: zig"],
    [
      { language: null, autoLanguage: false },
      "Plain text",
      "Code language",
      "Code language: Plain text",
    ],
  ])("labels the button for %j", (attrs, label, title, ariaLabel) => {
    expect(languageButton(attrs)).toMatchObject({ label, title, ariaLabel });
  });

  it("opens one picker per editor from the bar's button", () => {
    const editor = makeEditor({ type: "doc", content: [{ type: "codeBlock" }] });
    const button = editor.view.dom.querySelector<HTMLButtonElement>(".pm-editor-code__lang")!;
    button.click();
    expect(pickerStore(editor).get()).toMatchObject({ pos: 0, anchor: button });
    button.click();
    expect(pickerStore(editor).get()).toBeNull();
    editor.destroy();
  });
});

describe("language picker entries", () => {
  const entries = pickerEntries({ language: "python", autoLanguage: true });

  it("starts with Auto-detect and the table's languages with two aliases each", () => {
    expect(entries).toHaveLength(25);
    expect(entries[0]).toMatchObject({ id: null, label: "Auto-detect", hint: "now Python" });
    expect(entries[1]).toMatchObject({ id: "", label: "Plain text", hint: "text, txt" });
    expect(pickerEntries({ language: null, autoLanguage: true })[0]!.hint).toBe("from the code");
  });

  it.each([
    ["", 25, "Auto-detect"],
    ["go", 1, "Go"],
    ["ts", 2, "TypeScript"],
    ["script", 2, "TypeScript"],
    ["c#", 1, "C#"],
    ["cobol", 0, null],
  ])("filters %j", (query, count, first) => {
    const shown = filterEntries(entries, query);
    expect(shown).toHaveLength(count);
    if (first) expect(shown[0]!.label).toBe(first);
  });

  it("ranks equal over prefix over containing, then table order", () => {
    expect(filterEntries(entries, "java").map((e) => e.label)).toEqual(["Java", "JavaScript"]);
    expect(filterEntries(entries, "ts").map((e) => e.label)).toEqual(["TypeScript", "Kotlin"]);
  });

  it.each([
    [
      { top: 100, bottom: 120, left: 50 },
      { top: 124, left: 50 },
    ],
    [
      { top: 600, bottom: 620, left: 50 },
      { bottom: 204, left: 50 },
    ],
    [
      { top: 100, bottom: 120, left: 900 },
      { top: 124, left: 1024 - 248 },
    ],
  ])("places the picker for a button at %j", (button, expected) => {
    expect(pickerPlace(button, { width: 1024, height: 800 })).toEqual(expected);
  });
});
