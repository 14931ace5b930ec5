// Values the user typed, shown back to them in errors and hints. A long one is cut in the
// middle so the sentence around it (and the form under it) stays on screen; its start and
// end are what people recognise.

/** Longest echoed value shown whole, in characters: a line or two of a form. */
export const ECHO_MAX = 80;

const ELLIPSIS = "…";

// Whole characters as people see them, so an emoji or an accented letter is never split.
const segmenter =
  typeof Intl !== "undefined" && "Segmenter" in Intl
    ? new Intl.Segmenter(undefined, { granularity: "grapheme" })
    : null;

function characters(text: string): string[] {
  if (segmenter) return Array.from(segmenter.segment(text), (s) => s.segment);
  return Array.from(text);
}

/**
 * `value` when it has at most `max` characters; else its start, "…" and its end, `max`
 * characters in all, the start taking the odd one.
 */
export function shortenMiddle(value: string, max = ECHO_MAX): string {
  if (value.length <= max) return value;
  const chars = characters(value);
  if (chars.length <= max) return value;
  const kept = Math.max(max, 3) - 1;
  const head = Math.ceil(kept / 2);
  const tail = kept - head;
  return chars.slice(0, head).join("") + ELLIPSIS + chars.slice(chars.length - tail).join("");
}

export type EchoPart = { text: string } | { value: string };

/**
 * Splits a message into its own text and the echoed `values` it contains, so each value can
 * be shown shortened. Where two values overlap the longer wins; empty values are ignored.
 */
export function echoParts(message: string, values: readonly string[]): EchoPart[] {
  const wanted = [...new Set(values.filter((v) => v.length > 0))].sort(
    (a, b) => b.length - a.length,
  );
  const parts: EchoPart[] = [];
  let at = 0;
  for (;;) {
    // The earliest match; at one place the longest, as `wanted` is sorted longest first.
    let next = -1;
    let value = "";
    for (const v of wanted) {
      const i = message.indexOf(v, at);
      if (i >= 0 && (next < 0 || i < next)) [next, value] = [i, v];
    }
    if (next < 0) break;
    if (next > at) parts.push({ text: message.slice(at, next) });
    parts.push({ value });
    at = next + value.length;
  }
  if (at < message.length) parts.push({ text: message.slice(at) });
  return parts;
}
