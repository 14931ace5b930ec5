// The CSV reader: quoted fields with doubled quotes and line breaks inside, any line-break style,
// and a row limit that stops reading early, so a large file costs only what is shown.

export interface CsvResult {
  rows: string[][];
  /** Text remained after the row limit. */
  truncated: boolean;
}

const QUOTE = 34;
const LF = 10;
const CR = 13;

export function readCsv(
  text: string,
  options: { delimiter?: string; limit?: number } = {},
): CsvResult {
  const delimiter = (options.delimiter || ",").charCodeAt(0);
  const limit = options.limit ?? 500;
  const end = text.length;
  const rows: string[][] = [];
  let pos = text.charCodeAt(0) === 0xfeff ? 1 : 0;

  // Moves `pos` to the next delimiter or line break (or the end).
  const skipPlain = () => {
    while (pos < end) {
      const c = text.charCodeAt(pos);
      if (c === delimiter || c === LF || c === CR) break;
      pos++;
    }
  };

  const readQuoted = (): string => {
    pos++;
    let field = "";
    for (;;) {
      const quote = text.indexOf('"', pos);
      if (quote < 0) {
        // An unclosed quote takes the rest of the text.
        field += text.slice(pos);
        pos = end;
        return field;
      }
      field += text.slice(pos, quote);
      if (text.charCodeAt(quote + 1) === QUOTE) {
        field += '"';
        pos = quote + 2;
        continue;
      }
      pos = quote + 1;
      break;
    }
    // Anything between the closing quote and the delimiter is kept as written.
    const rest = pos;
    skipPlain();
    return rest === pos ? field : field + text.slice(rest, pos);
  };

  while (pos < end && rows.length < limit) {
    const row: string[] = [];
    for (;;) {
      if (text.charCodeAt(pos) === QUOTE) {
        row.push(readQuoted());
      } else {
        const start = pos;
        skipPlain();
        row.push(text.slice(start, pos));
      }
      if (pos >= end) break;
      const c = text.charCodeAt(pos);
      pos++;
      if (c === delimiter) continue;
      if (c === CR && text.charCodeAt(pos) === LF) pos++;
      break;
    }
    rows.push(row);
  }
  return { rows, truncated: pos < end };
}
