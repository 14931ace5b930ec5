import { useEffect, useState } from "react";
import type { FileRecord } from "../../messages";
import { Icon } from "../../ui";
import { fileLook, isTextPreviewable, previewKind } from "../rules";
import { fetchText } from "./fetching";
import { DETAIL_TEXT_LIMIT, hasNul, splitLines } from "./text";
import "./viewer.css";

const DETAIL_LINES = 14;

export interface DetailPreviewProps {
  file: FileRecord;
  onOpen: () => void;
}

function posterOf(file: FileRecord): string | null {
  const poster = (file.clip as { posterUrl?: unknown } | null | undefined)?.posterUrl;
  return typeof poster === "string" && poster ? poster : null;
}

/** The small preview at the top of the file detail panel; the whole area opens the file. */
export function DetailPreview({ file, onOpen }: DetailPreviewProps) {
  const kind = previewKind(file);
  const wantsText = isTextPreviewable(kind) && !!file.url && (file.size ?? 0) <= DETAIL_TEXT_LIMIT;
  const [lines, setLines] = useState<{ url: string; lines: string[] } | null>(null);

  useEffect(() => {
    if (!wantsText || !file.url) return;
    const url = file.url;
    const abort = new AbortController();
    fetchText(url, abort.signal).then(
      (text) => {
        if (abort.signal.aborted || hasNul(text, 4000)) return;
        setLines({ url, lines: splitLines(text, DETAIL_LINES).lines });
      },
      () => undefined,
    );
    return () => abort.abort();
  }, [wantsText, file.url]);

  let body;
  const poster = kind === "video" && file.clip ? posterOf(file) : null;
  if ((kind === "image" || kind === "svg") && file.url) {
    body = <img className="pm-detail-preview__picture" src={file.url} alt="" />;
  } else if (poster) {
    body = <img className="pm-detail-preview__picture" src={poster} alt="" />;
  } else if (wantsText && lines && lines.url === file.url) {
    body = <pre className="pm-detail-preview__text">{lines.lines.join("\n")}</pre>;
  } else {
    body = <Icon name={fileLook(file).icon} size={40} className="pm-detail-preview__icon" />;
  }
  return (
    <button
      type="button"
      className="pm-detail-preview"
      aria-label="Open"
      title="Open"
      onClick={onOpen}
    >
      {body}
    </button>
  );
}
