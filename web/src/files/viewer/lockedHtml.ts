// The page text of an HTML file made safe to show in a frame: a policy that loads nothing from
// anywhere comes before the first element, so nothing in the page can fetch, run or submit.

export const LOCKED_POLICY =
  "default-src 'none'; style-src 'unsafe-inline' data:; img-src data: blob:; font-src data:; " +
  "media-src data: blob:; form-action 'none'; base-uri 'none'";

const HEAD = `<head><meta http-equiv="Content-Security-Policy" content="${LOCKED_POLICY}"></head>`;

/** Where the policy goes: after a leading doctype, past the BOM, blanks and comments before it. */
function insertAt(text: string): number {
  let at = 0;
  for (;;) {
    while (at < text.length && /\s/.test(text[at]!)) at++;
    if (text.startsWith("<!--", at)) {
      const end = text.indexOf("-->", at + 4);
      // An unterminated comment swallows the rest: nothing after it becomes an element, but
      // the policy must not end up inside it either.
      if (end < 0) return 0;
      at = end + 3;
      continue;
    }
    // "<?xml …?>" and other "<!…>" that aren't a doctype are read as comments too.
    if (text.startsWith("<?", at) || (text.startsWith("<!", at) && !isDoctype(text, at))) {
      const end = text.indexOf(">", at + 2);
      if (end < 0) return 0;
      at = end + 1;
      continue;
    }
    break;
  }
  if (isDoctype(text, at)) {
    const end = text.indexOf(">", at);
    return end < 0 ? 0 : end + 1;
  }
  return 0;
}

function isDoctype(text: string, at: number): boolean {
  return text.slice(at, at + 9).toLowerCase() === "<!doctype";
}

/** The page text with the locked-down policy first. */
export function lockedHtml(text: string): string {
  // A BOM before the doctype would be read as text and put the page in quirks mode.
  const page = text.charCodeAt(0) === 0xfeff ? text.slice(1) : text;
  const at = insertAt(page);
  return page.slice(0, at) + HEAD + page.slice(at);
}
