import { desktop } from "../../desktop";
import { looksLikeMarkdown } from "./paste";
import { toMarkdown } from "./serialize";
import { clipboard, makeEditor, testKeys } from "./testing";

describe("looksLikeMarkdown", () => {
  it.each([
    ["**bold** words", true],
    ["some __bold__", true],
    ["~~struck~~", true],
    ["run `npm test`", true],
    ["```\ncode\n```", true],
    ["- a\n- b", true],
    ["1. first", true],
    ["> quoted", true],
    ["see [docs](https://x.io)", true],
    ["just words, 2*3 and snake_case_name", false],
    ["a - b", false],
    ["price: $5 > $4", false],
  ])("%j → %s", (text, expected) => {
    expect(looksLikeMarkdown(text)).toBe(expected);
  });
});

describe("paste", () => {
  it("renders plain text that is Markdown as rich content", () => {
    const editor = makeEditor();
    const event = clipboard({ text: "- a\n- b" });
    editor.view.pasteText("- a\n- b", event);
    expect(editor.state.doc.firstChild?.type.name).toBe("bulletList");
    expect(toMarkdown(editor.state.doc)).toBe("- a\n- b");
    editor.destroy();
  });

  it("pastes plain text that isn't Markdown as it is", () => {
    const editor = makeEditor();
    editor.view.pasteText("2*3 is six", clipboard({ text: "2*3 is six" }));
    expect(toMarkdown(editor.state.doc)).toBe("2\\*3 is six");
    editor.destroy();
  });

  it("keeps a page's formatting when the clipboard carries HTML", () => {
    const editor = makeEditor();
    const html = "<p>- a</p><p><strong>b</strong></p>";
    editor.view.pasteHTML(html, clipboard({ text: "- a\n- b", html }));
    expect(toMarkdown(editor.state.doc)).toBe("\\- a\n\n**b**");
    editor.destroy();
  });

  it("pastes Markdown inside a code block as text", () => {
    const editor = makeEditor({
      type: "doc",
      content: [
        { type: "codeBlock", attrs: { language: "md" }, content: [{ type: "text", text: "x" }] },
      ],
    });
    editor.commands.setTextSelection(3);
    editor.view.pasteText("**b**", clipboard({ text: "**b**" }));
    expect(toMarkdown(editor.state.doc)).toBe("```md\nx**b**\n```");
    editor.destroy();
  });

  it("hands files on the clipboard to the attachments", () => {
    const keys = testKeys();
    const editor = makeEditor("", keys);
    const file = new File(["png"], "image.png", { type: "image/png" });
    editor.view.pasteText("", clipboard({ files: [file], text: "image.png" }));
    expect(keys.pasteFiles).toHaveBeenCalledWith([file]);
    expect(editor.getText()).toBe("");
    editor.destroy();
  });

  it("drops scripts and hostile links from pasted HTML", () => {
    const editor = makeEditor();
    const html =
      '<p>hi<script>window.hacked = 1</script> <a href="javascript:alert(1)">click</a> ' +
      '<a href="data:text/html,x">data</a> <a href="https://ok.io" target="_blank" class="evil">ok</a>' +
      '<img src=x onerror="window.hacked = 2"></p>';
    editor.view.pasteHTML(html, clipboard({ html, text: "hi click ok" }));
    expect(toMarkdown(editor.state.doc)).toBe("hi click data [ok](https://ok.io)");
    expect(editor.view.dom.querySelector("script, img, [onerror]")).toBeNull();
    const links = editor.view.dom.querySelectorAll("a");
    expect(links).toHaveLength(1);
    expect(links[0]!.getAttribute("target")).toBeNull();
    expect(links[0]!.getAttribute("class")).toBeNull();
    expect((window as { hacked?: number }).hacked).toBeUndefined();
    editor.destroy();
  });

  it("keeps javascript: links in pasted Markdown as text", () => {
    const editor = makeEditor();
    const text = "**a** [x](javascript:alert(1))";
    editor.view.pasteText(text, clipboard({ text }));
    expect(editor.view.dom.querySelector("a")).toBeNull();
    editor.destroy();
  });
});

describe("pasting where the web view hands over nothing", () => {
  afterEach(() => vi.restoreAllMocks());

  function inShell(shell: boolean, picture: () => Promise<File | null>) {
    vi.spyOn(desktop, "inShell", "get").mockReturnValue(shell);
    return vi.spyOn(desktop, "clipboardPicture").mockImplementation(picture);
  }

  it("asks the shell for the clipboard's picture and attaches it", async () => {
    const picture = new File(["png"], "", { type: "image/png" });
    const read = inShell(true, () => Promise.resolve(picture));
    const keys = testKeys();
    const editor = makeEditor("", keys);
    editor.view.pasteText("", clipboard({}));
    await vi.waitFor(() => expect(keys.pasteFiles).toHaveBeenCalledWith([picture]));
    expect(read).toHaveBeenCalledTimes(1);
    expect(editor.getText()).toBe("");
    editor.destroy();
  });

  it.each<[string, boolean, { text?: string; html?: string }]>([
    ["in a plain browser", false, {}],
    ["when there is text", true, { text: "words" }],
    ["when there is HTML", true, { html: "<p>words</p>", text: "words" }],
  ])("leaves the clipboard alone %s", async (_, shell, data) => {
    const read = inShell(shell, () => Promise.resolve(new File(["png"], "")));
    const keys = testKeys();
    const editor = makeEditor("", keys);
    editor.view.pasteText(data.text ?? "", clipboard(data));
    await Promise.resolve();
    expect(read).not.toHaveBeenCalled();
    expect(keys.pasteFiles).not.toHaveBeenCalled();
    editor.destroy();
  });

  it("attaches nothing when there is no picture, and says why the shell refused one", async () => {
    const tooLarge = "The picture on the clipboard is too large to paste.";
    for (const [answer, said] of [
      [() => Promise.resolve(null), null],
      [() => Promise.reject(new Error(tooLarge)), tooLarge],
    ] as const) {
      const read = inShell(true, answer);
      const keys = testKeys();
      const editor = makeEditor("", keys);
      editor.view.pasteText("", clipboard({}));
      await vi.waitFor(() => expect(read).toHaveBeenCalled());
      await new Promise((resolve) => setTimeout(resolve, 0));
      expect(keys.pasteFiles).not.toHaveBeenCalled();
      if (said) expect(keys.pasteFailed).toHaveBeenCalledWith(said);
      else expect(keys.pasteFailed).not.toHaveBeenCalled();
      editor.destroy();
      vi.restoreAllMocks();
    }
  });
});
