// The language of a composer code block: what its bar says, the detection, and the picker's
// entries, filter and placement.
import { CODE_LANGUAGES, codeLanguage, guessLanguage } from "../../lib/markdown";

export const DETECT_DELAY_MS = 450;
export const PICKER_WIDTH = 248;
/** Room below the button the picker needs to open downwards. */
const ROOM_BELOW = 300;

/** The detected language id, or null when the guess says nothing. */
export function detectLanguage(code: string): string | null {
  return guessLanguage(code).language?.id || null;
}

export interface LanguageAttrs {
  language: string | null;
  autoLanguage: boolean;
}

/** The name of a stored language: the table label, or the word as written. */
export function languageName(language: string | null): string {
  if (!language) return "Plain text";
  return codeLanguage(language)?.label ?? language;
}

export interface LanguageButton {
  label: string;
  detected: boolean;
  title: string;
  ariaLabel: string;
}

export function languageButton({ language, autoLanguage }: LanguageAttrs): LanguageButton {
  const detected = autoLanguage && !!language;
  const label = autoLanguage && !language ? "Auto-detect" : languageName(language);
  return {
    label,
    detected,
    title: detected ? "Language: detected from the code. Choose one to set it." : "Code language",
    ariaLabel: `Code language: ${label}${detected ? " (detected)" : ""}`,
  };
}

export interface PickerEntry {
  /** null is Auto-detect; "" is plain text. */
  id: string | null;
  label: string;
  hint: string;
  keys: readonly string[];
}

export function pickerEntries(current: LanguageAttrs): PickerEntry[] {
  const detected = current.autoLanguage && current.language ? current.language : null;
  return [
    {
      id: null,
      label: "Auto-detect",
      hint: detected ? `now ${languageName(detected)}` : "from the code",
      keys: ["auto-detect", "auto"],
    },
    ...CODE_LANGUAGES.map((l) => ({
      id: l.id,
      label: l.label,
      hint: l.aliases.slice(0, 2).join(", "),
      keys: [l.label, l.id, ...l.aliases].filter(Boolean).map((k) => k.toLowerCase()),
    })),
  ];
}

function score(entry: PickerEntry, query: string): number {
  let best = 0;
  for (const key of entry.keys) {
    if (key === query) return 3;
    if (key.startsWith(query)) best = Math.max(best, 2);
    else if (key.includes(query)) best = Math.max(best, 1);
  }
  return best;
}

/** Entries matching the query, best first, table order among equals. */
export function filterEntries(entries: readonly PickerEntry[], query: string): PickerEntry[] {
  const q = query.trim().toLowerCase();
  if (!q) return [...entries];
  return entries
    .map((entry, index) => ({ entry, index, score: score(entry, q) }))
    .filter((e) => e.score > 0)
    .sort((a, b) => b.score - a.score || a.index - b.index)
    .map((e) => e.entry);
}

export interface PickerPlace {
  top?: number;
  bottom?: number;
  left: number;
}

/** Below the button when more than 300 pixels remain under it, else above. */
export function pickerPlace(
  button: { top: number; bottom: number; left: number },
  view: { width: number; height: number },
): PickerPlace {
  const left = Math.max(0, Math.min(button.left, view.width - PICKER_WIDTH));
  if (view.height - button.bottom > ROOM_BELOW) return { top: button.bottom + 4, left };
  return { bottom: view.height - button.top + 4, left };
}
