// The format toolbar. Pressed and disabled states come from one editor-state selector, so a
// keystroke re-renders only this bar, and only when a state changed.
import type { Editor, SingleCommands } from "@tiptap/core";
import { useEditorState } from "@tiptap/react";
import type {} from "@tiptap/starter-kit";
import { Fragment } from "react";
import type { Platform } from "../desktop";
import { IconButton } from "../ui";
import {
  FORMAT_ENTRIES,
  FORMAT_GROUP_ENDS,
  formatLabels,
  type FormatEntry,
  type FormatId,
} from "./toolbar";

type States = Partial<Record<FormatId, { active: boolean; enabled: boolean }>>;

type Toggle = Exclude<FormatId, "link">;

// The same call answers "can it?" through editor.can() and does it through editor.commands.
const TOGGLES: Record<Toggle, (c: SingleCommands) => boolean> = {
  heading1: (c) => c.toggleHeading({ level: 1 }),
  heading2: (c) => c.toggleHeading({ level: 2 }),
  heading3: (c) => c.toggleHeading({ level: 3 }),
  horizontalRule: (c) => c.setHorizontalRule(),
  bold: (c) => c.toggleBold(),
  italic: (c) => c.toggleItalic(),
  underline: (c) => c.toggleUnderline(),
  strike: (c) => c.toggleStrike(),
  orderedList: (c) => c.toggleOrderedList(),
  bulletList: (c) => c.toggleBulletList(),
  blockquote: (c) => c.toggleBlockquote(),
  code: (c) => c.toggleCode(),
  codeBlock: (c) => c.toggleCodeBlock(),
};

function run(editor: Editor, id: Toggle): void {
  editor.commands.focus();
  TOGGLES[id](editor.commands);
}

function can(editor: Editor, id: FormatId): boolean {
  if (id === "link") return !editor.isActive("code") && !editor.isActive("codeBlock");
  return TOGGLES[id](editor.can());
}

const HEADING = /^heading(\d)$/;

function isActive(editor: Editor, id: FormatId): boolean {
  const level = HEADING.exec(id)?.[1];
  if (level) return editor.isActive("heading", { level: Number(level) });
  return id !== "horizontalRule" && editor.isActive(id);
}

function readStates(editor: Editor, entries: readonly FormatEntry[]): States {
  const out: States = {};
  for (const { id } of entries) {
    out[id] = { active: isActive(editor, id), enabled: editor.isEditable && can(editor, id) };
  }
  return out;
}

function sameStates(a: States | null, b: States | null): boolean {
  if (!a || !b) return a === b;
  const ids = Object.keys(a) as FormatId[];
  return (
    ids.length === Object.keys(b).length &&
    ids.every((id) => a[id]?.active === b[id]?.active && a[id]?.enabled === b[id]?.enabled)
  );
}

export interface ToolbarProps {
  editor: Editor;
  platform: Platform;
  onLink: () => void;
  /** The buttons, in order; the message formats unless given. */
  entries?: readonly FormatEntry[];
}

export function Toolbar({ editor, platform, onLink, entries = FORMAT_ENTRIES }: ToolbarProps) {
  const states = useEditorState({
    editor,
    selector: ({ editor: e }) => (e ? readStates(e, entries) : null),
    equalityFn: sameStates,
  });
  return (
    <div className="pm-composer__toolbar" role="toolbar" aria-label="Formatting">
      {entries.map((entry) => {
        const { label, title } = formatLabels(entry, platform);
        const state = states?.[entry.id];
        return (
          <Fragment key={entry.id}>
            <IconButton
              icon={entry.icon}
              label={label}
              title={title}
              size="sm"
              // The divider is an action, not a toggle.
              aria-pressed={entry.id === "horizontalRule" ? undefined : (state?.active ?? false)}
              disabled={!state?.enabled}
              // Keep the selection in the editor while clicking.
              onMouseDown={(e) => e.preventDefault()}
              onClick={() => (entry.id === "link" ? onLink() : run(editor, entry.id))}
            />
            {FORMAT_GROUP_ENDS.has(entry.id) && (
              <span className="pm-composer__toolbar-gap" aria-hidden="true" />
            )}
          </Fragment>
        );
      })}
    </div>
  );
}
