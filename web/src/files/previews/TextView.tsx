// What a text preview shows: Markdown, a table, a diff, highlighted code or JSON, plain lines.
import type { ReactNode } from "react";
import { MarkdownSurface, renderWithoutMedia } from "../../lib/markdown";
import { Tokens, type Highlight } from "../highlight";
import type { ServerPreview } from "../client";
import {
  FOLDED_LINES,
  FOLDED_ROWS,
  UNFOLDED_ROWS,
  csvTable,
  diffLine,
  reindentJson,
  textLines,
} from "./body";

export interface TextView {
  node: ReactNode;
  /** Something was left out: lines or rows past the limit, or the text itself was cut. */
  more: boolean;
}

/** Whether a preview of this kind needs the highlighter. */
export function wantsHighlight(preview: ServerPreview | null): boolean {
  return preview?.kind === "code" || preview?.kind === "json";
}

/** What a text preview shows, folded or not; Markdown as its source when asked. */
export function textView(
  preview: ServerPreview & { text: string },
  unfolded: boolean,
  source: boolean,
  highlight: Highlight | null,
): TextView {
  const { kind, text } = preview;
  const truncated = preview.truncated === true;
  const limit = unfolded ? Infinity : FOLDED_LINES;
  if (kind === "csv" || kind === "tsv") {
    const rows = unfolded ? UNFOLDED_ROWS : FOLDED_ROWS;
    const table = csvTable(text, truncated, kind === "tsv" ? "\t" : ",", rows);
    if (table.header.length > 0) {
      return { node: <CsvTable header={table.header} rows={table.rows} />, more: table.more };
    }
  }
  if (kind === "markdown" && !source) {
    const { lines, more } = textLines(text, truncated, limit);
    const html = renderWithoutMedia(lines.join("\n"));
    return { node: <MarkdownSurface className="pm-fpreview__md" html={html} />, more };
  }
  if (kind === "diff") {
    const { lines, more } = textLines(text, truncated, limit);
    const node = (
      <pre className="pm-fpreview__code pm-fpreview__diff">
        {lines.map((line, i) => (
          <span key={i} className="pm-fpreview__diffline" data-line={diffLine(line)}>
            {line}
            {"\n"}
          </span>
        ))}
      </pre>
    );
    return { node, more };
  }
  const pretty = kind === "json" && !truncated ? reindentJson(text) : null;
  const { lines, more } = textLines(pretty ?? text, truncated, limit);
  const joined = lines.join("\n");
  const language = kind === "json" ? "json" : kind === "code" ? preview.language : null;
  const node = (
    <pre className="pm-fpreview__code">
      <code>
        {highlight && language ? <Tokens tokens={highlight(joined, language)} /> : joined}
      </code>
    </pre>
  );
  return { node, more };
}

function CsvTable({ header, rows }: { header: string[]; rows: string[][] }) {
  const width = Math.max(header.length, ...rows.map((r) => r.length));
  const cells = (row: string[]) => Array.from({ length: width }, (_, i) => row[i] ?? "");
  return (
    <div className="pm-fpreview__table">
      <table>
        <thead>
          <tr>
            {cells(header).map((cell, i) => (
              <th key={i} scope="col">
                {cell}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {rows.map((row, r) => (
            <tr key={r}>
              {cells(row).map((cell, i) => (
                <td key={i}>{cell}</td>
              ))}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
