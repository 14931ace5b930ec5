// "@handle" as a whole word: not after a letter, digit, "_" or "@" (so mail@nelka is an
// address), and not before a letter, digit, "_" or "-" (so @nelka-dev is someone else).
// Handles are compared by index, never turned into patterns, so "a.b" or "(x" matches only
// itself.

const WORD = /[\p{L}\p{N}_]/u;

function codePointBefore(text: string, index: number): string {
  if (index <= 0) return "";
  const low = text.charCodeAt(index - 1);
  const start = low >= 0xdc00 && low <= 0xdfff && index >= 2 ? index - 2 : index - 1;
  return String.fromCodePoint(text.codePointAt(start)!);
}

function codePointAt(text: string, index: number): string {
  const code = text.codePointAt(index);
  return code === undefined ? "" : String.fromCodePoint(code);
}

/**
 * Where the text first mentions "@" + handle, ignoring case, or -1. A mention starts the text
 * or follows a character that is neither a word character nor "@" (mail@nelka is an address),
 * and is not followed by a word character or "-" (@nelka-dev is someone else).
 */
export function mentionIndex(text: string | null | undefined, handle: string | null | undefined) {
  if (!text || !handle) return -1;
  const want = handle.toLowerCase();
  for (let at = text.indexOf("@"); at >= 0; at = text.indexOf("@", at + 1)) {
    const end = at + 1 + handle.length;
    if (text.slice(at + 1, end).toLowerCase() !== want) continue;
    const before = codePointBefore(text, at);
    const after = codePointAt(text, end);
    if (before && (before === "@" || WORD.test(before))) continue;
    if (after && (after === "-" || WORD.test(after))) continue;
    return at;
  }
  return -1;
}

/** Whether the text mentions the handle. An empty handle is never mentioned. */
export function mentionsHandle(text: string | null | undefined, handle: string | null | undefined) {
  return mentionIndex(text, handle) >= 0;
}
