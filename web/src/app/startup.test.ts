import {
  COPY_FEEDBACK_MS,
  FILES_DROPPED,
  installCodeCopyButtons,
  installFileDrag,
  titlebarMode,
  type FilesDroppedDetail,
} from "./startup";

it.each([
  [false, "Macintosh", "browser"],
  [true, "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)", "own"],
  [true, "Mozilla/5.0 (X11; Linux x86_64)", "system"],
])("titlebar mode (shell %s, %s) is %s", (shell, platform, mode) => {
  expect(titlebarMode(shell, platform)).toBe(mode);
});

describe("code block copy buttons", () => {
  function codeBlock(code: string) {
    document.body.innerHTML = `<div class="pm-codeblock pm-msgcode"><div class="pm-codeblock__bar">
      <span class="pm-msgcode__lang">ts</span>
      <button class="pm-codeblock__copy pm-msgcode__copy" aria-label="Copy code"><svg></svg>Copy</button>
      </div><pre><code class="hljs">${code}</code></pre></div>`;
    return document.querySelector("button")!;
  }

  afterEach(() => vi.useRealTimers());

  it.each([
    [true, "Copied"],
    [false, "Couldn't copy"],
  ])("copies the block's code (works: %s) and says %s for 1800 ms", async (works, text) => {
    vi.useFakeTimers();
    const copy = vi.fn(() => works);
    const uninstall = installCodeCopyButtons(document, copy);
    const button = codeBlock("let a = 1;");
    button.click();
    await vi.advanceTimersByTimeAsync(0);
    expect(copy).toHaveBeenCalledWith("let a = 1;");
    expect(button.textContent).toBe(text);
    expect(button.querySelector("svg")).not.toBeNull();
    expect(button.classList.contains("pm-codeblock__copy--done")).toBe(works);
    await vi.advanceTimersByTimeAsync(COPY_FEEDBACK_MS - 1);
    expect(button.textContent).toBe(text);
    await vi.advanceTimersByTimeAsync(1);
    expect(button.textContent).toBe("Copy");
    uninstall();
  });
});

describe("file drags", () => {
  const root = document.documentElement;

  function dragEvent(
    type: string,
    withFiles: boolean,
    init: { clientX?: number; clientY?: number } = {},
  ) {
    const event = new Event(type, { bubbles: true, cancelable: true }) as DragEvent;
    const files = withFiles ? [new File(["x"], "a.txt")] : [];
    Object.assign(event, init);
    Object.defineProperty(event, "dataTransfer", {
      value: { types: withFiles ? ["Files"] : ["text/plain"], files, dropEffect: "none" },
    });
    return event;
  }

  it("marks the root while files are over the window, counting enters and leaves", () => {
    const uninstall = installFileDrag(window, root);
    window.dispatchEvent(dragEvent("dragenter", true));
    window.dispatchEvent(dragEvent("dragenter", true));
    expect(root.dataset.fileDrag).toBe("1");
    window.dispatchEvent(dragEvent("dragleave", true, { clientX: 5, clientY: 5 }));
    expect(root.dataset.fileDrag).toBe("1");
    window.dispatchEvent(dragEvent("dragleave", true, { clientX: 5, clientY: 5 }));
    expect(root.dataset.fileDrag).toBeUndefined();
    window.dispatchEvent(dragEvent("dragenter", true));
    window.dispatchEvent(dragEvent("dragenter", true));
    window.dispatchEvent(dragEvent("dragleave", true, { clientX: 0, clientY: 0 }));
    expect(root.dataset.fileDrag).toBeUndefined();
    window.dispatchEvent(dragEvent("dragenter", false));
    expect(root.dataset.fileDrag).toBeUndefined();
    uninstall();
  });

  it("allows copying on drag-over and hands an unhandled drop to the app bus", () => {
    const uninstall = installFileDrag(window, root);
    const over = dragEvent("dragover", true);
    window.dispatchEvent(over);
    expect(over.defaultPrevented).toBe(true);
    expect(over.dataTransfer!.dropEffect).toBe("copy");

    const seen: FilesDroppedDetail[] = [];
    const listener = (e: Event) => seen.push((e as CustomEvent<FilesDroppedDetail>).detail);
    window.addEventListener(FILES_DROPPED, listener);
    const target = document.createElement("div");
    document.body.append(target);
    target.dispatchEvent(dragEvent("drop", true));
    expect(seen).toHaveLength(1);
    expect(seen[0]).toMatchObject({ target, taken: false });
    expect(seen[0]!.files.map((f) => f.name)).toEqual(["a.txt"]);

    // A component that took the drop prevents its default; the bus stays quiet.
    target.addEventListener("drop", (e) => e.preventDefault(), { once: true });
    target.dispatchEvent(dragEvent("drop", true));
    expect(seen).toHaveLength(1);
    window.removeEventListener(FILES_DROPPED, listener);
    target.remove();
    uninstall();
  });
});
