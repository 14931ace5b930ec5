// What a successful send removes from the box: only the text that was sent. Words typed while
// the send was on its way stay in the box instead of being wiped with it.
import type { Editor } from "@tiptap/core";
import { Mapping } from "@tiptap/pm/transform";

export interface SentText {
  /** The send went through: remove the sent text, keep anything typed since. */
  remove(): void;
  /** The send didn't go through: leave the box as it is. */
  keep(): void;
}

export function watchSentText(editor: Editor | null): SentText {
  if (!editor || editor.isDestroyed) return { remove() {}, keep() {} };
  const mapping = new Mapping();
  const size = editor.state.doc.content.size;
  let changed = false;
  const follow = ({ transaction }: { transaction: { docChanged: boolean; mapping: Mapping } }) => {
    if (!transaction.docChanged) return;
    changed = true;
    mapping.appendMapping(transaction.mapping);
  };
  editor.on("transaction", follow);
  const stop = () => editor.off("transaction", follow);
  return {
    remove() {
      stop();
      if (editor.isDestroyed) return;
      if (!changed) {
        editor.commands.clearContent(true);
        return;
      }
      // From the start of the first block's text to the end of the last one's, as they are now.
      const from = mapping.map(Math.min(1, size), 1);
      const to = mapping.map(Math.max(0, size - 1), -1);
      if (to > from) editor.view.dispatch(editor.state.tr.delete(from, to));
    },
    keep: stop,
  };
}
