// The format toolbar's entries, their key labels per system, and the show/hide preference.
import { platformOf, type Platform } from "../desktop";
import { COMPOSER_TOOLBAR_KEY, readStored, writeStored } from "../lib/storageKeys";
import type { IconName } from "../ui";

export type FormatId =
  | "heading1"
  | "heading2"
  | "heading3"
  | "horizontalRule"
  | "bold"
  | "italic"
  | "underline"
  | "strike"
  | "link"
  | "orderedList"
  | "bulletList"
  | "blockquote"
  | "code"
  | "codeBlock";

export interface FormatEntry {
  id: FormatId;
  label: string;
  /** Key names joined by "+", "Mod" for ⌘ or Ctrl; empty when it has none. */
  keys: string;
  icon: IconName;
}

/** In toolbar order; the groups are split after Link and after Quote. */
export const FORMAT_ENTRIES: readonly FormatEntry[] = [
  { id: "bold", label: "Bold", keys: "Mod+B", icon: "bold" },
  { id: "italic", label: "Italic", keys: "Mod+I", icon: "italic" },
  { id: "underline", label: "Underline", keys: "Mod+U", icon: "underline" },
  { id: "strike", label: "Strikethrough", keys: "Mod+Shift+X", icon: "strikethrough" },
  { id: "link", label: "Link", keys: "Mod+K", icon: "link" },
  { id: "orderedList", label: "Numbered list", keys: "Mod+Shift+7", icon: "list-ordered" },
  { id: "bulletList", label: "Bulleted list", keys: "Mod+Shift+8", icon: "list" },
  { id: "blockquote", label: "Quote", keys: "Mod+Shift+9", icon: "text-quote" },
  { id: "code", label: "Code", keys: "Mod+Shift+C", icon: "code" },
  { id: "codeBlock", label: "Code block", keys: "Mod+Alt+Shift+C", icon: "square-code" },
];

/** A page's toolbar: headings and the divider before the message formats. */
export const PAGE_ENTRIES: readonly FormatEntry[] = [
  { id: "heading1", label: "Heading 1", keys: "Mod+Alt+1", icon: "heading-1" },
  { id: "heading2", label: "Heading 2", keys: "Mod+Alt+2", icon: "heading-2" },
  { id: "heading3", label: "Heading 3", keys: "Mod+Alt+3", icon: "heading-3" },
  { id: "horizontalRule", label: "Divider", keys: "", icon: "minus" },
  ...FORMAT_ENTRIES,
];

export const FORMAT_GROUP_ENDS: ReadonlySet<FormatId> = new Set([
  "horizontalRule",
  "link",
  "blockquote",
]);

const MAC_SYMBOLS: Record<string, string> = { Mod: "⌘", Shift: "⇧", Alt: "⌥", Enter: "↩" };
const OTHER_NAMES: Record<string, string> = { Mod: "Ctrl" };

/** "⌘⇧X" run together on macOS, else "Ctrl+Shift+X". */
export function keyLabel(keys: string, platform: Platform): string {
  const parts = keys.split("+");
  if (platform === "macos") return parts.map((k) => MAC_SYMBOLS[k] ?? k).join("");
  return parts.map((k) => OTHER_NAMES[k] ?? k).join("+");
}

/** The button's accessible label and its title. */
export function formatLabels(entry: FormatEntry, platform: Platform) {
  if (!entry.keys) return { label: entry.label, title: entry.label };
  const keys = keyLabel(entry.keys, platform);
  return { label: `${entry.label} (${keys})`, title: `${entry.label}  ${keys}` };
}

export function currentPlatform(): Platform {
  return platformOf(typeof navigator === "undefined" ? "" : navigator.userAgent);
}

export function readToolbarShown(): boolean {
  return readStored(COMPOSER_TOOLBAR_KEY) === "on";
}

export function writeToolbarShown(on: boolean): void {
  writeStored(COMPOSER_TOOLBAR_KEY, on ? "on" : "off");
}

export interface ShortcutRow {
  label: string;
  keys: string;
}

export interface ShortcutGroup {
  title: string | null;
  rows: ShortcutRow[];
}

/** The keyboard shortcuts dialog's rows, with the keys already written for the system. */
export function shortcutGroups(platform: Platform): ShortcutGroup[] {
  const k = (keys: string) => keyLabel(keys, platform);
  const formats = FORMAT_ENTRIES.filter((e) => e.id !== "link").map((e) => ({
    label: e.label,
    keys: k(e.keys),
  }));
  return [
    {
      title: null,
      rows: [
        ...formats,
        { label: "Link", keys: k("Mod+K") },
        { label: "Send", keys: k("Enter") },
        { label: "New line", keys: k("Shift+Enter") },
        { label: "Send from a list or code block", keys: k("Mod+Enter") },
        { label: "Indent a list item", keys: "Tab" },
        { label: "Outdent a list item", keys: k("Shift+Tab") },
        { label: "Mention someone", keys: "@" },
        { label: "Emoji", keys: ":name" },
      ],
    },
    {
      title: "Slash commands",
      rows: [
        { label: "Run a command (/todo, /remind, /catchup…)", keys: "/" },
        { label: "Every command you can use here", keys: "/help" },
        { label: "Send a message that starts with /", keys: "//" },
      ],
    },
  ];
}
