// Words of "/github"'s arguments. Quotes may cover part of a word, so a workflow's name with
// spaces stays in its option: workflow:"Build and test",Deploy.
const CLOSING: Partial<Record<string, string>> = { '"': '"', "\u201c": "\u201d" };

/** Splits at characters `at` accepts outside quotes; the pieces keep their quotes. */
function split(text: string, at: (ch: string) => boolean): string[] {
  const pieces: string[] = [];
  let piece = "";
  let close: string | undefined;
  for (const ch of text) {
    if (close) {
      if (ch === close) close = undefined;
    } else if (CLOSING[ch]) {
      close = CLOSING[ch];
    } else if (at(ch)) {
      pieces.push(piece);
      piece = "";
      continue;
    }
    piece += ch;
  }
  pieces.push(piece);
  return pieces;
}

/** The text without its quotes (a closing one may be missing), trimmed. */
export function unquote(text: string): string {
  let out = "";
  let close: string | undefined;
  for (const ch of text) {
    if (close && ch === close) close = undefined;
    else if (!close && CLOSING[ch]) close = CLOSING[ch];
    else out += ch;
  }
  return out.trim();
}

/** The words of the arguments, quotes kept so option values can be split after. */
export const rawWords = (text: string): string[] =>
  split(text, (ch) => /\s/.test(ch)).filter((w) => w !== "");

/** A comma list, each item without quotes; empty items are dropped. */
export const commaList = (text: string): string[] =>
  split(text, (ch) => ch === ",")
    .map(unquote)
    .filter((item) => item !== "");
