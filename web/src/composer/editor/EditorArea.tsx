// Where the composer's editor shows, with the language picker of its code blocks.
import { EditorContent, type Editor } from "@tiptap/react";
import { LanguagePicker } from "./LanguagePicker";
import "./editor.css";

export function EditorArea({ editor }: { editor: Editor | null }) {
  if (!editor) return null;
  return (
    <>
      <EditorContent editor={editor} className="pm-editor-host" />
      <LanguagePicker editor={editor} />
    </>
  );
}
