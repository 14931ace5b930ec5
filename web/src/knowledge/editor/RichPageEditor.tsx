// A page's rich-text editor: the composer's editor with headings and dividers, its format
// toolbar and its link editor. Changes come out as page Markdown.
import { useMemo, useState } from "react";
import {
  EditorArea,
  LinkEditor,
  useComposerEditor,
  type ComposerKeys,
} from "../../composer/editor";
import { Toolbar } from "../../composer/Toolbar";
import { PAGE_ENTRIES, currentPlatform } from "../../composer/toolbar";
import { restorePageLinks } from "./markdown";

export interface RichPageEditorProps {
  /** Read once; the host remounts the editor for another text. */
  initialMarkdown: string;
  placeholder: string;
  onChange(markdown: string): void;
}

export function RichPageEditor({ initialMarkdown, placeholder, onChange }: RichPageEditorProps) {
  const [linking, setLinking] = useState(false);
  const platform = useMemo(currentPlatform, []);
  // A page never sends and takes no files; only the link editor's key is its own.
  const keys = useMemo<ComposerKeys>(
    () => ({
      send: () => {},
      editLast: () => false,
      pasteFiles: () => {},
      intercept: () => false,
      openLinkEditor: () => setLinking(true),
    }),
    [],
  );
  const editor = useComposerEditor({
    initialMarkdown,
    placeholder,
    editable: true,
    keys,
    page: true,
    onChange: (markdown) => onChange(restorePageLinks(markdown)),
  });
  if (!editor) return null;
  return (
    <div className="pm-page-editor__rich">
      <Toolbar
        editor={editor}
        platform={platform}
        entries={PAGE_ENTRIES}
        onLink={() => setLinking(true)}
      />
      <div className="pm-page-editor__surface">
        <EditorArea editor={editor} />
      </div>
      {linking && <LinkEditor editor={editor} onClose={() => setLinking(false)} />}
    </div>
  );
}
