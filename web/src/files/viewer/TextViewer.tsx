import { useEffect, useMemo, useState } from "react";
import type { FileRecord } from "../../messages";
import { MarkdownSurface, renderWithoutMedia } from "../../lib/markdown";
import { readCsv } from "../rules";
import { Spinner } from "../../ui";
import { HtmlFrame } from "./HtmlFrame";
import { LineView } from "./LineView";
import { LoadError, fetchText } from "./fetching";
import {
  MAX_CSV_ROWS,
  MODE_LABELS,
  NOT_TEXT,
  cutRowsNote,
  hasNul,
  isTsvFile,
  richMode,
  type TextMode,
} from "./text";
import "./viewer.css";

export interface TextViewerProps {
  file: FileRecord;
  url: string;
  /** The preview kind: "text", "markdown" or "csv". */
  kind: string;
  onFail: (status: number | null) => void;
}

type Loaded = { state: "loading" } | { state: "text"; text: string } | { state: "binary" };

/** Text, code, CSV tables, Markdown and HTML pages, each with a "Show as" switch to the raw lines. */
export function TextViewer({ file, url, kind, onFail }: TextViewerProps) {
  const [loaded, setLoaded] = useState<Loaded>({ state: "loading" });
  const rich = richMode(file, kind);
  const [raw, setRaw] = useState(false);

  useEffect(() => {
    const abort = new AbortController();
    setLoaded({ state: "loading" });
    fetchText(url, abort.signal).then(
      (text) => {
        if (abort.signal.aborted) return;
        setLoaded(hasNul(text, 8000) ? { state: "binary" } : { state: "text", text });
      },
      (error: unknown) => {
        if (!abort.signal.aborted) onFail(error instanceof LoadError ? error.status : null);
      },
    );
    return () => abort.abort();
    // The failure callback is the viewer's and changes with it; only a new address reloads.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [url]);

  if (loaded.state === "loading") {
    return (
      <div className="pm-viewer__loading">
        <Spinner size={20} />
      </div>
    );
  }
  if (loaded.state === "binary") {
    return <p className="pm-viewer__message">{NOT_TEXT}</p>;
  }

  const mode: TextMode | "raw" = rich && !raw ? rich : "raw";
  return (
    <div className="pm-text" data-mode={mode}>
      {rich && (
        <div className="pm-viewer__toolbar" role="toolbar" aria-label="Show as">
          <span className="pm-viewer__toolbar-text">Show as</span>
          <div className="pm-segmented" role="group" aria-label="Show as">
            {([rich, "raw"] as const).map((m) => (
              <button
                key={m}
                type="button"
                aria-pressed={mode === m}
                className="pm-segmented__option"
                onClick={() => setRaw(m === "raw")}
              >
                {m === "raw" ? "Raw" : MODE_LABELS[m]}
              </button>
            ))}
          </div>
        </div>
      )}
      <div className="pm-text__body">
        {mode === "raw" && <LineView text={loaded.text} />}
        {mode === "table" && <CsvTable text={loaded.text} tabs={isTsvFile(file)} />}
        {mode === "rendered" && <MarkdownView text={loaded.text} />}
        {mode === "page" && <HtmlFrame html={loaded.text} title={file.name ?? "Page"} />}
      </div>
    </div>
  );
}

function MarkdownView({ text }: { text: string }) {
  const html = useMemo(() => renderWithoutMedia(text), [text]);
  return <MarkdownSurface className="pm-text__markdown" html={html} />;
}

export function CsvTable({ text, tabs }: { text: string; tabs: boolean }) {
  const { rows, truncated } = useMemo(
    () => readCsv(text, { delimiter: tabs ? "\t" : ",", limit: MAX_CSV_ROWS }),
    [text, tabs],
  );
  const [head, ...body] = rows;
  const columns = rows.reduce((n, row) => Math.max(n, row.length), 0);
  return (
    <div className="pm-csv">
      <table className="pm-csv__table">
        {head && (
          <thead>
            <tr>
              {Array.from({ length: columns }, (_, i) => (
                <th key={i} scope="col">
                  {head[i] ?? ""}
                </th>
              ))}
            </tr>
          </thead>
        )}
        <tbody>
          {body.map((row, r) => (
            <tr key={r}>
              {Array.from({ length: columns }, (_, i) => (
                <td key={i}>{row[i] ?? ""}</td>
              ))}
            </tr>
          ))}
        </tbody>
      </table>
      {truncated && <p className="pm-viewer__note">{cutRowsNote()}</p>}
    </div>
  );
}
