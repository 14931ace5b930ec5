// Code blocks that know their language: a bar with the language button above the code, the
// detection that fills in the language while none is chosen, and the picker's open state.
import { Extension, Node, type Editor } from "@tiptap/core";
import type { Node as PMNode } from "@tiptap/pm/model";
import { Plugin, PluginKey } from "@tiptap/pm/state";
import type { EditorView, NodeView, ViewMutationRecord } from "@tiptap/pm/view";
import {
  DETECT_DELAY_MS,
  detectLanguage,
  languageButton,
  type LanguageAttrs,
} from "./codeLanguage";

export interface PickerRequest {
  /** The code block's position. */
  pos: number;
  anchor: HTMLElement;
}

type Listener = () => void;

/** Which code block's language picker is open, per editor. */
class PickerStore {
  private current: PickerRequest | null = null;
  private listeners = new Set<Listener>();
  get = () => this.current;
  subscribe = (listener: Listener) => {
    this.listeners.add(listener);
    return () => void this.listeners.delete(listener);
  };
  set(request: PickerRequest | null): void {
    this.current = request;
    for (const listener of this.listeners) listener();
  }
}

const pickers = new WeakMap<Editor, PickerStore>();

export function pickerStore(editor: Editor): PickerStore {
  let store = pickers.get(editor);
  if (!store) {
    store = new PickerStore();
    pickers.set(editor, store);
  }
  return store;
}

function attrsOf(node: PMNode): LanguageAttrs {
  const language = typeof node.attrs.language === "string" && node.attrs.language;
  return { language: language || null, autoLanguage: node.attrs.autoLanguage === true };
}

/** Sets the block's language as chosen, or (null) back to detection, detecting at once. */
export function chooseLanguage(editor: Editor, pos: number, id: string | null): void {
  const node = editor.state.doc.nodeAt(pos);
  if (!node || node.type.name !== "codeBlock") return;
  const attrs =
    id === null
      ? { language: detectLanguage(node.textContent), autoLanguage: true }
      : { language: id || null, autoLanguage: false };
  editor.view.dispatch(editor.state.tr.setNodeMarkup(pos, undefined, { ...node.attrs, ...attrs }));
}

function hasLanguageClass(pre: HTMLElement): boolean {
  const code = pre.querySelector("code") ?? pre;
  return [...code.classList].some((c) => c.startsWith("language-"));
}

class CodeBlockView implements NodeView {
  dom: HTMLElement;
  contentDOM: HTMLElement;
  private bar: HTMLElement;
  private button: HTMLButtonElement;

  constructor(
    private node: PMNode,
    editor: Editor,
    getPos: () => number | undefined,
  ) {
    const doc = editor.view.dom.ownerDocument;
    this.dom = doc.createElement("div");
    this.dom.className = "pm-editor-code";
    this.bar = doc.createElement("div");
    this.bar.className = "pm-editor-code__bar";
    this.bar.contentEditable = "false";
    this.button = doc.createElement("button");
    this.button.type = "button";
    this.button.className = "pm-editor-code__lang";
    // Keeps the editor's selection while the picker opens.
    this.button.addEventListener("mousedown", (event) => event.preventDefault());
    this.button.addEventListener("click", () => {
      const pos = getPos();
      if (pos === undefined || !editor.isEditable) return;
      const store = pickerStore(editor);
      store.set(store.get()?.pos === pos ? null : { pos, anchor: this.button });
    });
    this.bar.append(this.button);
    const pre = doc.createElement("pre");
    pre.spellcheck = false;
    this.contentDOM = doc.createElement("code");
    pre.append(this.contentDOM);
    this.dom.append(this.bar, pre);
    this.render();
  }

  private render(): void {
    const attrs = attrsOf(this.node);
    const shown = languageButton(attrs);
    this.button.title = shown.title;
    this.button.setAttribute("aria-label", shown.ariaLabel);
    this.button.replaceChildren(shown.label);
    if (shown.detected) {
      const tag = this.button.ownerDocument.createElement("span");
      tag.className = "pm-editor-code__auto";
      tag.textContent = "auto";
      this.button.append(" ", tag);
    }
    this.contentDOM.className = attrs.language ? `language-${attrs.language}` : "";
  }

  update(node: PMNode): boolean {
    if (node.type !== this.node.type) return false;
    const before = attrsOf(this.node);
    this.node = node;
    const after = attrsOf(node);
    if (before.language !== after.language || before.autoLanguage !== after.autoLanguage) {
      this.render();
    }
    return true;
  }

  stopEvent(event: Event): boolean {
    return this.bar.contains(event.target as globalThis.Node);
  }

  ignoreMutation(mutation: ViewMutationRecord): boolean {
    return this.bar.contains(mutation.target as globalThis.Node);
  }
}

/** Runs detection on every block still detected, 450 ms after the document last changed. */
function detectionPlugin(): Plugin {
  return new Plugin({
    key: new PluginKey("codeLanguageDetection"),
    view(view: EditorView) {
      let timer: ReturnType<typeof setTimeout> | null = null;
      const detect = () => {
        timer = null;
        const { state } = view;
        const tr = state.tr;
        state.doc.descendants((node, pos) => {
          if (node.type.name !== "codeBlock") return !node.isTextblock;
          if (node.attrs.autoLanguage !== true) return false;
          const language = detectLanguage(node.textContent);
          if (language !== (node.attrs.language || null)) {
            tr.setNodeMarkup(pos, undefined, { ...node.attrs, language });
          }
          return false;
        });
        if (tr.docChanged) view.dispatch(tr.setMeta("addToHistory", false));
      };
      const schedule = () => {
        if (timer !== null) clearTimeout(timer);
        timer = setTimeout(detect, DETECT_DELAY_MS);
      };
      schedule();
      return {
        update(next, previous) {
          if (!next.state.doc.eq(previous.doc)) schedule();
        },
        destroy() {
          if (timer !== null) clearTimeout(timer);
        },
      };
    },
  });
}

/** Adds `autoLanguage` to the starter kit's code block, its block view and detection. */
export const CodeBlockAutoLanguage = Extension.create({
  name: "codeBlockAutoLanguage",

  addGlobalAttributes() {
    return [
      {
        types: ["codeBlock"],
        attributes: {
          autoLanguage: {
            default: true,
            rendered: false,
            parseHTML: (element: HTMLElement) => !hasLanguageClass(element),
          },
        },
      },
    ];
  },

  addProseMirrorPlugins() {
    const editor = this.editor;
    return [
      detectionPlugin(),
      new Plugin({
        key: new PluginKey("codeBlockView"),
        props: {
          nodeViews: {
            codeBlock: (node, _view, getPos) => new CodeBlockView(node, editor, getPos),
          },
        },
      }),
    ];
  },

  onDestroy() {
    pickers.get(this.editor)?.set(null);
  },
});

/** Never in a document: its rule drops the copy bar of a rendered code block when HTML is parsed. */
export const CodeBarIgnored = Node.create({
  name: "codeBlockBarIgnored",
  parseHTML() {
    return [{ tag: "div.pm-codeblock__bar", ignore: true }];
  },
  renderHTML() {
    return ["div", 0];
  },
});
