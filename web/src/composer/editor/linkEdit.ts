// What the link editor starts from and what saving or removing a link does to the document.
import { getMarkRange, type Editor, type Range } from "@tiptap/core";
import { TextSelection } from "@tiptap/pm/state";

export interface LinkTarget {
  /** True when the selection sits in an existing link. */
  editing: boolean;
  text: string;
  href: string;
  range: Range;
}

export function linkTarget(editor: Editor): LinkTarget {
  const { state } = editor;
  const { from, to, $from } = state.selection;
  const type = state.schema.marks.link!;
  const range =
    getMarkRange($from, type) ??
    (from === to ? undefined : getMarkRange(state.doc.resolve(from + 1), type));
  if (range) {
    const href = state.doc
      .resolve(range.from + 1)
      .marks()
      .find((m) => m.type === type)?.attrs.href as string | undefined;
    return {
      editing: true,
      text: state.doc.textBetween(range.from, range.to, " "),
      href: href ?? "",
      range,
    };
  }
  return {
    editing: false,
    text: state.doc.textBetween(from, to, " "),
    href: "",
    range: { from, to },
  };
}

/** Puts the text (or the address) with the link in place of the range; what follows is unlinked. */
export function applyLink(editor: Editor, range: Range, text: string, href: string): boolean {
  const shown = text.trim() ? text : href;
  const { state } = editor;
  const type = state.schema.marks.link!;
  const kept = state.doc
    .resolve(range.from)
    .marks()
    .filter((m) => m.type !== type && m.type.name !== "code");
  return editor
    .chain()
    .focus()
    .command(({ tr }) => {
      const marks = [...kept, type.create({ href })];
      tr.replaceWith(range.from, range.to, state.schema.text(shown, marks));
      const end = range.from + shown.length;
      tr.setSelection(TextSelection.create(tr.doc, end));
      tr.setStoredMarks(kept);
      return true;
    })
    .run();
}

export function removeLink(editor: Editor, range: Range): boolean {
  return editor
    .chain()
    .focus()
    .command(({ tr, state }) => {
      tr.removeMark(range.from, range.to, state.schema.marks.link!);
      return true;
    })
    .run();
}
