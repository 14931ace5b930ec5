// A preview's colour comes from someone else's page: it may tint the card's edge only when it is
// plainly a colour, never anything that could carry another declaration or a remote address.

const HEX = /^#(?:[0-9a-f]{3,4}|[0-9a-f]{6}|[0-9a-f]{8})$/i;
const FUNCTION = /^(?:rgba?|hsla?)\(\s*[0-9.+\-%\s,/deg]*\)$/i;
const NAME = /^[a-z]{3,20}$/i;
const KEYWORDS = new Set(["inherit", "initial", "unset", "revert", "currentcolor"]);

/** Whether the engine reads it as a colour; null where it can't be asked (tests). */
function engineReads(value: string): boolean | null {
  return typeof CSS !== "undefined" && typeof CSS.supports === "function"
    ? CSS.supports("color", value)
    : null;
}

/** The colour to use, or null. Hex and numeric rgb/hsl are read here; a name only when the engine knows it. */
export function previewColor(value: string | null | undefined): string | null {
  const text = value?.trim();
  if (!text || text.length > 64) return null;
  if (HEX.test(text)) return text;
  if (FUNCTION.test(text)) return (engineReads(text) ?? true) ? text : null;
  if (NAME.test(text) && !KEYWORDS.has(text.toLowerCase()) && engineReads(text) === true) {
    return text;
  }
  return null;
}
