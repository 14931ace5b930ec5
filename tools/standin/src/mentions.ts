// The one rule for whether a message body mentions a handle.

const WORD = /[\p{L}\p{N}_]/u;

/**
 * Whether a body mentions a handle: "@" and the handle, after the start or a character that is
 * neither a word character nor "@", and not followed by a word character or "-". Found by plain
 * search, so a handle never becomes a pattern.
 */
export function mentions(body: string, handle: string): boolean {
  if (!handle) return false;
  const text = body.toLowerCase();
  const needle = `@${handle.toLowerCase()}`;
  for (let at = text.indexOf(needle); at >= 0; at = text.indexOf(needle, at + 1)) {
    const before = at > 0 ? text[at - 1]! : "";
    const after = text[at + needle.length] ?? "";
    if (before && (WORD.test(before) || before === "@")) continue;
    if (after && (WORD.test(after) || after === "-")) continue;
    return true;
  }
  return false;
}
