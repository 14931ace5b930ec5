// The composer's keys, its Markdown-like typing shortcuts and its paste rules.
import { Extension, isMacOS, markInputRule, type Editor } from "@tiptap/core";
import { keydownHandler } from "@tiptap/pm/keymap";
import type { ResolvedPos } from "@tiptap/pm/model";
import { Plugin, PluginKey, TextSelection, type EditorState } from "@tiptap/pm/state";
import type { EditorView } from "@tiptap/pm/view";
import { desktop } from "../../desktop";
import { codeLanguage } from "../../lib/markdown";
import { cleanHtml, looksLikeMarkdown, markdownToHtml } from "./paste";

export interface ComposerKeys {
  send(): void;
  openLinkEditor(): void;
  /** Answers whether a last message was found to edit. */
  editLast(): boolean;
  pasteFiles(files: File[]): void;
  /** A paste that brought nothing in, with the reason. */
  pasteFailed?(message: string): void;
  /** Open lists and panels take the key first; true when they used it. */
  intercept(event: KeyboardEvent): boolean;
}

export interface ComposerKeysOptions {
  keys: () => ComposerKeys | null;
  /** A page, not a message: Enter starts a paragraph, files are not taken, "# " pastes headings. */
  page: boolean;
}

function inCodeBlock(state: EditorState): boolean {
  return state.selection.$from.parent.type.name === "codeBlock";
}

function inListItem(state: EditorState): boolean {
  const { $from } = state.selection;
  for (let depth = $from.depth; depth > 0; depth -= 1) {
    if ($from.node(depth).type.name === "listItem") return true;
  }
  return false;
}

function isEmptyDoc(state: EditorState): boolean {
  const { doc } = state;
  return doc.childCount === 1 && doc.firstChild!.isTextblock && doc.firstChild!.content.size === 0;
}

interface LineBefore {
  /** The text from the start of the line to the cursor; atoms count as one character. */
  text: string;
  /** The hard break that starts the line, or null at the start of the block. */
  breakPos: number | null;
  start: number;
}

/** The current line of a paragraph up to the cursor. */
function lineBefore($pos: ResolvedPos): LineBefore | null {
  const parent = $pos.parent;
  if (parent.type.name !== "paragraph") return null;
  const blockStart = $pos.start();
  let breakPos: number | null = null;
  parent.forEach((child, offset) => {
    if (child.type.name === "hardBreak" && offset < $pos.parentOffset)
      breakPos = blockStart + offset;
  });
  const start = breakPos === null ? blockStart : breakPos + 1;
  const text = $pos.doc.textBetween(start, $pos.pos, "\n", "\ufffc");
  return { text, breakPos, start };
}

/**
 * Starts a new block at the line: at the block's start the paragraph itself, after a line break
 * the rest of the paragraph split off there. The line's marker (up to the cursor) goes.
 */
function splitLine(editor: Editor, line: LineBefore, cursor: number): boolean {
  return editor
    .chain()
    .command(({ tr }) => {
      if (line.breakPos === null) {
        tr.delete(line.start, cursor);
        return true;
      }
      tr.delete(line.breakPos, cursor);
      tr.split(line.breakPos);
      tr.setSelection(TextSelection.create(tr.doc, line.breakPos + 2));
      return true;
    })
    .run();
}

function startCodeBlock(editor: Editor, line: LineBefore, cursor: number, language: string | null) {
  splitLine(editor, line, cursor);
  const attrs = language
    ? { language, autoLanguage: false }
    : { language: null, autoLanguage: true };
  return editor.chain().setNode("codeBlock", attrs).run();
}

const MARKER = /^(?:([-+*])|(\d{1,9})\.|(>)|```([a-z0-9+#._-]+))$/i;

/** A marker typed after a line break, then a space or tab: the rest becomes a list, quote or code. */
function markerAfterBreak(editor: Editor, view: EditorView): boolean {
  const { selection } = view.state;
  if (!selection.empty) return false;
  const line = lineBefore(selection.$from);
  if (!line || line.breakPos === null) return false;
  const m = MARKER.exec(line.text);
  if (!m) return false;
  const cursor = selection.from;
  if (m[4]) return startCodeBlock(editor, line, cursor, m[4]);
  splitLine(editor, line, cursor);
  const chain = editor.chain();
  if (m[1]) return chain.toggleBulletList().run();
  if (m[2]) {
    const start = Number(m[2]);
    return chain.toggleOrderedList().updateAttributes("orderedList", { start }).run();
  }
  return chain.setBlockquote().run();
}

/**
 * Where the code block that the third backquote just made starts, until its first space: so
 * "```ts " typed in one go still chooses TypeScript, as a fence with a language would.
 */
const freshFence = new PluginKey<number | null>("composerKeys");

/** A third backquote at a line's start turns the line (and the rest of the paragraph) into code. */
function thirdBackquote(editor: Editor, view: EditorView, from: number, to: number): boolean {
  if (from !== to) return false;
  const line = lineBefore(view.state.doc.resolve(from));
  if (!line || line.text !== "``") return false;
  if (!startCodeBlock(editor, line, from, null)) return false;
  const { $from } = view.state.selection;
  if ($from.parent.type.name === "codeBlock" && $from.parent.textContent === "") {
    view.dispatch(view.state.tr.setMeta(freshFence, $from.before()));
  }
  return true;
}

/** The first space in a fresh fence: a known language word typed before it becomes the block's language. */
function languageAfterFence(view: EditorView): boolean {
  const start = freshFence.getState(view.state);
  if (start == null) return false;
  const { selection } = view.state;
  const { $from } = selection;
  const block = $from.parent;
  const word = block.textContent;
  const here =
    selection.empty &&
    block.type.name === "codeBlock" &&
    $from.before() === start &&
    $from.parentOffset === word.length;
  const tr = view.state.tr.setMeta(freshFence, null);
  const language = here && /^[a-z0-9+#._-]+$/i.test(word) ? codeLanguage(word) : null;
  if (!language) {
    view.dispatch(tr);
    return false;
  }
  tr.setNodeMarkup(start, undefined, {
    ...block.attrs,
    language: language.id || null,
    autoLanguage: false,
  });
  tr.delete($from.start(), $from.end());
  view.dispatch(tr);
  return true;
}

function clipboardFiles(data: DataTransfer): File[] {
  const files = [...(data.files ?? [])];
  if (files.length) return files;
  return [...(data.items ?? [])]
    .filter((item) => item.kind === "file")
    .map((item) => item.getAsFile())
    .filter((file): file is File => file !== null);
}

// WebKitGTK hands the page a paste of a bare picture with nothing in it, so the shell reads
// the picture itself. A refused one (too large) says why.
function pasteShellPicture(keys: () => ComposerKeys | null): void {
  desktop.clipboardPicture().then(
    (file) => {
      if (file) keys()?.pasteFiles([file]);
    },
    (error: unknown) =>
      keys()?.pasteFailed?.(
        error instanceof Error && error.message ? error.message : "Couldn't paste the picture.",
      ),
  );
}

function isModK(event: KeyboardEvent): boolean {
  const mod = isMacOS() ? event.metaKey && !event.ctrlKey : event.ctrlKey && !event.metaKey;
  return mod && !event.altKey && !event.shiftKey && event.key.toLowerCase() === "k";
}

export const ComposerKeysExtension = Extension.create<ComposerKeysOptions>({
  name: "composerKeys",
  priority: 1000,

  addOptions() {
    return { keys: () => null, page: false };
  },

  addInputRules() {
    const strike = this.editor.schema.marks.strike;
    if (!strike) return [];
    // "~text~" after a space or at the start.
    return [markInputRule({ find: /(?:^|\s)(~(?!\s+~)([^~]+)~(?!\s+~))$/, type: strike })];
  },

  addProseMirrorPlugins() {
    const editor = this.editor;
    const keys = () => this.options.keys();
    const page = this.options.page;
    // A message's own keys; a page leaves Enter and the arrows to the editor.
    const sending = {
      Enter: (state: EditorState) => {
        if (inCodeBlock(state) || inListItem(state)) return false;
        keys()?.send();
        return true;
      },
      "Mod-Enter": () => {
        keys()?.send();
        return true;
      },
      ArrowUp: (state: EditorState) => isEmptyDoc(state) && (keys()?.editLast() ?? false),
    };
    const bindings = keydownHandler({
      ...(page ? {} : sending),
      "Shift-Enter": (state) => {
        if (inCodeBlock(state)) return editor.commands.newlineInCode();
        return editor.commands.setHardBreak();
      },
      "Mod-Shift-x": () => editor.commands.toggleStrike(),
      "Mod-Shift-9": () => editor.commands.toggleBlockquote(),
      "Mod-Shift-c": () => editor.commands.toggleCode(),
      "Mod-Alt-Shift-c": () => editor.commands.toggleCodeBlock(),
      Tab: (_state, _dispatch, view) => (view ? markerAfterBreak(editor, view) : false),
    });

    return [
      new Plugin({
        key: freshFence,
        state: {
          init: () => null,
          apply(tr, value: number | null) {
            const meta = tr.getMeta(freshFence) as number | null | undefined;
            if (meta !== undefined) return meta;
            return value == null ? null : tr.mapping.map(value);
          },
        },
        props: {
          handleDOMEvents: {
            // The editor itself would mark every Escape as used. One that no open list or panel
            // takes belongs to the page, where it closes the thread panel.
            keydown(_view, event) {
              if (event.key !== "Escape" || event.isComposing || event.keyCode === 229)
                return false;
              if (keys()?.intercept(event)) event.preventDefault();
              return true;
            },
          },
          handleKeyDown(view, event) {
            // An input method is composing: its Enter confirms a word, it never sends.
            if (event.isComposing || event.keyCode === 229) return false;
            if (keys()?.intercept(event)) return true;
            if (isModK(event)) {
              // The app's search shortcut never sees it.
              event.stopPropagation();
              keys()?.openLinkEditor();
              return true;
            }
            return bindings(view, event);
          },
          handleTextInput(view, from, to, text) {
            if (text === "`") return thirdBackquote(editor, view, from, to);
            if (text === " " && from === to)
              return languageAfterFence(view) || markerAfterBreak(editor, view);
            return false;
          },
          transformPastedHTML: (html) => cleanHtml(html),
          handlePaste(view, event) {
            const data = event.clipboardData;
            if (!data) return false;
            if (!page) {
              const files = clipboardFiles(data);
              if (files.length) {
                keys()?.pasteFiles(files);
                return true;
              }
              if (!data.getData("text/plain") && !data.getData("text/html") && desktop.inShell) {
                pasteShellPicture(keys);
                return true;
              }
            }
            if (inCodeBlock(view.state) || data.getData("text/html")) return false;
            const text = data.getData("text/plain");
            if (!text || !looksLikeMarkdown(text, { headings: page })) return false;
            return editor.commands.insertContent(markdownToHtml(text));
          },
        },
      }),
    ];
  },
});
