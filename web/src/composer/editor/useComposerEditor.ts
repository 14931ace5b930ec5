// The composer's editor: one Tiptap editor per composer, opened with Markdown, reporting
// Markdown. It never re-renders its host on a keystroke; hosts read state with selectors.
import { useEditor, type Editor } from "@tiptap/react";
import { useEffect, useLayoutEffect, useRef } from "react";
import { composerExtensions } from "./extensions";
import type { ComposerKeys } from "./keys";
import { markdownToHtml } from "./paste";
import { toMarkdown } from "./serialize";

export type { ComposerKeys };

export interface ComposerEditorOptions {
  /** Read once: a fresh text needs a fresh editor (the host remounts it by key). */
  initialMarkdown: string;
  placeholder: string;
  editable: boolean;
  onChange(markdown: string, plain: string): void;
  /** May be a new object on every render. */
  keys: ComposerKeys;
  /** Read once: a page's editor (headings, dividers, Enter never sends). */
  page?: boolean;
}

function editorAttributes(placeholder: string, page: boolean): Record<string, string> {
  return {
    class: `${page ? "pm-page-editor__input" : "pm-composer__input"} pm-body pm-editor`,
    role: "textbox",
    "aria-multiline": "true",
    "aria-label": placeholder,
    autocapitalize: "off",
    autocorrect: "off",
  };
}

/** The plain text of the document: blocks on their own lines, mentions as "@handle". */
export function plainText(editor: Editor): string {
  return editor.getText({ blockSeparator: "\n" });
}

/**
 * Puts this exact text in the box, the caret at its end. Text that is not Markdown must not go
 * through the HTML parser, which drops white space at the edges of a paragraph.
 */
export function setPlainText(editor: Editor, text: string): void {
  const content = text
    .split("\n")
    .map((line) => ({ type: "paragraph", content: line ? [{ type: "text", text: line }] : [] }));
  editor.chain().setContent({ type: "doc", content }, { emitUpdate: true }).focus("end").run();
}

/**
 * The HTML parser drops white space at the end of a paragraph: a draft left as "Thanks, " would
 * come back as "Thanks,", and the next word would join it. Put it back where the text ends.
 */
function keepTrailingSpace(editor: Editor, markdown: string): void {
  const trailing = /[ \t]+$/.exec(markdown)?.[0];
  const last = editor.state.doc.lastChild;
  if (!trailing || !last?.isTextblock || last.textContent.endsWith(trailing)) return;
  const end = editor.state.doc.content.size - 1;
  editor.view.dispatch(editor.state.tr.insertText(trailing, end).setMeta("addToHistory", false));
}

export function useComposerEditor(options: ComposerEditorOptions): Editor | null {
  const latest = useRef(options);
  const page = options.page ?? false;
  useLayoutEffect(() => {
    latest.current = options;
  });

  const editor = useEditor(
    {
      extensions: composerExtensions({
        keys: () => latest.current.keys,
        placeholder: () => latest.current.placeholder,
        page,
      }),
      content: options.initialMarkdown ? markdownToHtml(options.initialMarkdown) : "",
      editable: options.editable,
      immediatelyRender: true,
      shouldRerenderOnTransaction: false,
      editorProps: { attributes: editorAttributes(options.placeholder, page) },
      onCreate: ({ editor: current }) => keepTrailingSpace(current, options.initialMarkdown),
      onUpdate: ({ editor: current }) => {
        latest.current.onChange(toMarkdown(current.state.doc), plainText(current));
      },
    },
    [],
  );

  const { placeholder, editable } = options;
  useEffect(() => {
    if (!editor || editor.isDestroyed) return;
    editor.setOptions({ editorProps: { attributes: editorAttributes(placeholder, page) } });
    // Redraws the placeholder decoration with the new text.
    editor.view.dispatch(editor.state.tr.setMeta("addToHistory", false));
  }, [editor, placeholder, page]);

  useEffect(() => {
    if (editor && !editor.isDestroyed && editor.isEditable !== editable) {
      editor.setEditable(editable, false);
    }
  }, [editor, editable]);

  return editor;
}
