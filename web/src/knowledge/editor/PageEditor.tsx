// The page editor: rich text while the page has nothing only Markdown keeps, else Markdown.
// Also the editor of task descriptions, which bring their own placeholder.
import { useMemo, useState } from "react";
import { Button, TextArea } from "../../ui";
import { richTextAllowed } from "./markdown";
import { RichPageEditor } from "./RichPageEditor";
import "./pageEditor.css";

export const PAGE_PLACEHOLDER = "Write the page. Link another with [[its title]].";
export const RICH_TEXT_BLOCKED =
  "This page has a table, an image or HTML, which only Markdown keeps";
export const KEPT_AS_MARKDOWN = "Tables, images and HTML are kept as Markdown.";

export interface PageEditorProps {
  /** The text, in Markdown. */
  value: string;
  onChange(markdown: string): void;
  placeholder?: string;
}

type Mode = "rich" | "markdown";

export function PageEditor({ value, onChange, placeholder = PAGE_PLACEHOLDER }: PageEditorProps) {
  const allowed = useMemo(() => richTextAllowed(value), [value]);
  const [mode, setMode] = useState<Mode>(allowed ? "rich" : "markdown");
  // Each switch to rich text builds the editor again from the current Markdown.
  const [richBuild, setRichBuild] = useState(0);
  // Text the rich editor can't hold, typed or given, leaves rich mode for good.
  if (mode === "rich" && !allowed) setMode("markdown");
  const rich = mode === "rich" && allowed;

  const toRich = () => {
    if (rich) return;
    setRichBuild((n) => n + 1);
    setMode("rich");
  };

  return (
    <div className="pm-page-editor" data-mode={rich ? "rich" : "markdown"}>
      <div className="pm-page-editor__modes" role="group" aria-label="Editing mode">
        <Button
          variant={rich ? "secondary" : "ghost"}
          size="sm"
          aria-pressed={rich}
          disabled={!allowed}
          title={allowed ? undefined : RICH_TEXT_BLOCKED}
          onClick={toRich}
        >
          Rich text
        </Button>
        <Button
          variant={rich ? "ghost" : "secondary"}
          size="sm"
          aria-pressed={!rich}
          onClick={() => setMode("markdown")}
        >
          Markdown
        </Button>
      </div>
      {!allowed && <p className="pm-page-editor__note">{KEPT_AS_MARKDOWN}</p>}
      {rich ? (
        <RichPageEditor
          key={richBuild}
          initialMarkdown={value}
          placeholder={placeholder}
          onChange={onChange}
        />
      ) : (
        <TextArea
          className="pm-page-editor__markdown"
          aria-label="Page text, in Markdown"
          placeholder={placeholder}
          rows={14}
          spellCheck
          value={value}
          onChange={(event) => onChange(event.target.value)}
        />
      )}
    </div>
  );
}
