// A real composer editor for tests, and typing that goes through the editor's input handlers.
import { Editor, type AnyExtension, type JSONContent } from "@tiptap/core";
import { composerExtensions } from "./extensions";
import type { ComposerKeys } from "./keys";

// jsdom has no layout; ProseMirror asks ranges for rectangles when arrows move the cursor.
const noRects = () => Object.assign([], { item: () => null }) as unknown as DOMRectList;
Range.prototype.getClientRects ??= noRects;
Range.prototype.getBoundingClientRect ??= () => new DOMRect();

export function testKeys(overrides: Partial<ComposerKeys> = {}): ComposerKeys {
  return {
    send: vi.fn(),
    openLinkEditor: vi.fn(),
    editLast: vi.fn(() => false),
    pasteFiles: vi.fn(),
    pasteFailed: vi.fn(),
    intercept: vi.fn(() => false),
    ...overrides,
  };
}

export function makeEditor(
  content: string | JSONContent = "",
  keys: ComposerKeys | null = null,
  extra: AnyExtension[] = [],
  options: { page?: boolean } = {},
): Editor {
  const element = document.createElement("div");
  document.body.append(element);
  return new Editor({
    element,
    extensions: [...composerExtensions({ keys: () => keys, page: options.page }), ...extra],
    content,
  });
}

/** Types text character by character, the way the browser hands it to the editor. */
export function typeText(editor: Editor, text: string): void {
  const { view } = editor;
  for (const char of text) {
    const { from, to } = view.state.selection;
    const handled = view.someProp("handleTextInput", (f) =>
      f(view, from, to, char, () => view.state.tr.insertText(char, from, to)),
    );
    if (!handled) view.dispatch(view.state.tr.insertText(char, from, to));
  }
}

/** A key press on the editor; answers whether the editor took it. */
export function pressKey(editor: Editor, init: KeyboardEventInit & { keyCode?: number }): boolean {
  const event = new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init });
  if (init.keyCode !== undefined) Object.defineProperty(event, "keyCode", { value: init.keyCode });
  editor.view.dom.dispatchEvent(event);
  return event.defaultPrevented;
}

/** A paste's event with what the clipboard holds. */
export function clipboard(data: { text?: string; html?: string; files?: File[] }): ClipboardEvent {
  const transfer = {
    files: data.files ?? [],
    items: [],
    getData: (type: string) =>
      type === "text/plain" ? (data.text ?? "") : type === "text/html" ? (data.html ?? "") : "",
  };
  return { clipboardData: transfer, preventDefault() {} } as unknown as ClipboardEvent;
}
