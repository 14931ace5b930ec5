// A file's preview card under its message: header, fold button, and a body that starts its work
// only when the card comes near view.
import { useMemo, useRef, useState, type MouseEvent, type ReactNode } from "react";
import { openLink, readCollapsedPreviews, setPreviewCollapsed } from "../../desktop";
import { formatSize } from "../../lib/dates";
import { useLiveWorkspace } from "../../lib/live";
import { fileIcon, useMessageSlots } from "../../messages";
import type { FileRecord } from "../../messages";
import { Button, Icon, IconButton, Skeleton } from "../../ui";
import { useFilesClient, type ServerPreview } from "../client";
import { kindLabel } from "../highlight";
import { downloadAddress, fileAddress, previewKind, serverPreviewKind } from "../rules";
// Straight from their files: the viewer's index is the full viewer's chunk, fetched on first use.
import { fetchText } from "../viewer/fetching";
import { HtmlFrame } from "../viewer/HtmlFrame";
import { PdfThumbnail } from "../viewer/pdf/PdfThumbnail";
import {
  FAILED_TEXT,
  HTML_PREVIEW_BYTES,
  PDF_FAILED_TEXT,
  PDF_PREVIEW_BYTES,
  REASON_TEXTS,
  STILL_CUT_TEXT,
  isHtmlFile,
  metaLine,
} from "./body";
import { useHighlighter, useLoad, useNearView, useOverflow, useServerPreview } from "./hooks";
import { textView, wantsHighlight, type TextView } from "./TextView";
import "./previews.css";

/** How close to view, in pixels, a card starts loading. */
export const NEAR_MARGIN = 300;

/** A text at least this long fills the folded body whatever it holds (a table aside). */
export const FILLS_FOLD_BYTES = 8 * 1024;

/**
 * The box a PDF's first page is drawn in, held from the card's first frame so the message's row
 * doesn't grow when the page arrives: 240 px wide, an A4 page's height (Letter and wider pages
 * fit inside).
 */
export const PDF_SHEET = { width: 240, height: 340 } as const;

type Mode = "preview" | "source";

export function PreviewCard({ file }: { file: FileRecord }) {
  const id = file.id ?? "";
  const name = file.name || "File";
  const size = typeof file.size === "number" ? file.size : null;
  const version = typeof file.version === "number" ? file.version : null;
  const comments = typeof file.comments === "number" ? file.comments : null;
  const server = useLiveWorkspace().account.server;
  const address = fileAddress(file.url, server);
  const client = useFilesClient();
  const slots = useMessageSlots();

  const isPdf = serverPreviewKind(file) === "pdf";
  const html = !isPdf && isHtmlFile(file);
  const pageable = html && size !== null && size <= HTML_PREVIEW_BYTES && !!address;
  // Known before the text arrives, so the card can take its folded size from the first frame.
  const fillsFold =
    !isPdf && previewKind(file) !== "csv" && size !== null && size >= FILLS_FOLD_BYTES;

  const [hidden, setHidden] = useState(() => readCollapsedPreviews().includes(id));
  const [unfolded, setUnfolded] = useState(false);
  const [mode, setMode] = useState<Mode>("preview");
  const [pages, setPages] = useState<number | null>(null);
  const [pdfFailed, setPdfFailed] = useState(false);

  const cardRef = useRef<HTMLElement>(null);
  const bodyRef = useRef<HTMLDivElement>(null);
  const near = useNearView(cardRef, NEAR_MARGIN, !hidden);
  const working = near && !hidden;

  const showPage = pageable && mode === "preview";
  const text = useServerPreview(client, id, version, working && !isPdf && !showPage);
  const [page] = useLoad<string>(working && showPage ? `${id}@${version ?? ""}` : null, (signal) =>
    fetchText(address!, signal),
  );
  const preview: ServerPreview | null = text.load.status === "ready" ? text.load.value : null;
  const highlight = useHighlighter(working && wantsHighlight(preview));

  const view: TextView | null = useMemo(() => {
    if (!preview || preview.text === null) return null;
    return textView({ ...preview, text: preview.text }, unfolded, mode === "source", highlight);
  }, [preview, unfolded, mode, highlight]);
  const overflowing = useOverflow(bodyRef, view ?? page);

  const switchable = pageable || preview?.kind === "markdown";
  const label = isPdf
    ? "PDF"
    : html
      ? kindLabel("code", "html")
      : preview
        ? kindLabel(preview.kind, preview.language)
        : null;
  const meta = metaLine({
    label,
    size: size !== null ? formatSize(size) : null,
    version,
    comments,
    pages,
  });

  const open = () => {
    if (slots.openFile) slots.openFile(file, [file]);
    else if (address) openLink(address);
  };
  const download = () => {
    if (!address) return;
    if (id) void client.view(id);
    openLink(downloadAddress(address));
  };
  const toggleHidden = () => {
    setHidden(!hidden);
    if (id) setPreviewCollapsed(id, !hidden);
  };
  // A click on a folded body opens the file, unless it ended a text selection.
  const openFromBody = (event: MouseEvent) => {
    if (unfolded || (event.target as Element).closest?.("a, button")) return;
    if (window.getSelection?.()?.toString()) return;
    open();
  };

  let body: ReactNode = null;
  let more = false;
  let stillCut = false;
  if (isPdf) {
    body =
      pdfFailed || !address || size === null || size > PDF_PREVIEW_BYTES ? (
        <p className="pm-fpreview__note">{PDF_FAILED_TEXT}</p>
      ) : (
        <button
          type="button"
          className="pm-fpreview__pdf"
          aria-label={`Open ${name}`}
          onClick={open}
        >
          <span className="pm-fpreview__sheet" style={PDF_SHEET}>
            {working && (
              <PdfThumbnail
                url={address}
                width={PDF_SHEET.width}
                height={PDF_SHEET.height}
                onPages={setPages}
                onFail={() => setPdfFailed(true)}
              />
            )}
          </span>
        </button>
      );
  } else if (showPage) {
    more = true;
    body =
      page.status === "ready" ? (
        <div className="pm-fpreview__page" onClick={openFromBody}>
          <HtmlFrame html={page.value} title={name} thumbnail tall={unfolded} />
        </div>
      ) : page.status === "failed" ? (
        <p className="pm-fpreview__note">{FAILED_TEXT}</p>
      ) : (
        <Skeleton shape="row" count={3} label="Loading the preview" />
      );
  } else if (text.load.status === "failed") {
    body = <p className="pm-fpreview__note">{FAILED_TEXT}</p>;
  } else if (preview && preview.text === null) {
    body = (
      <p className="pm-fpreview__note">
        {REASON_TEXTS[preview.reason ?? ""] ?? REASON_TEXTS.unavailable}
      </p>
    );
  } else if (view) {
    more = view.more || overflowing;
    stillCut = unfolded && view.more;
    body = (
      <div
        ref={bodyRef}
        className="pm-fpreview__body"
        data-unfolded={unfolded ? "" : undefined}
        data-overflowing={overflowing && !unfolded ? "" : undefined}
        onClick={openFromBody}
      >
        {view.node}
      </div>
    );
  } else if (fillsFold) {
    // The folded text will overflow its box: until it arrives the box and "Show more" are
    // there already, so a card near the end of a conversation doesn't grow when it does.
    more = true;
    body = (
      <div className="pm-fpreview__body pm-fpreview__waiting" aria-busy="true">
        {working && <Skeleton shape="row" count={3} label="Loading the preview" />}
      </div>
    );
  } else if (working) {
    body = <Skeleton shape="row" count={3} label="Loading the preview" />;
  }

  return (
    <section
      ref={cardRef}
      className="pm-fpreview"
      aria-label={name}
      data-hidden={hidden ? "" : undefined}
    >
      <header className="pm-fpreview__head">
        <span className="pm-fpreview__icon">
          <Icon name={fileIcon(file)} size={18} />
        </span>
        <span className="pm-fpreview__title">
          <span className="pm-fpreview__name">{name}</span>
          {meta && <span className="pm-fpreview__meta">{meta}</span>}
        </span>
        {switchable && !hidden && (
          <span className="pm-fpreview__modes" role="group" aria-label="Show as">
            {(["preview", "source"] as const).map((m) => (
              <button
                key={m}
                type="button"
                className="pm-fpreview__mode"
                aria-pressed={mode === m}
                onClick={() => setMode(m)}
              >
                {m === "preview" ? "Preview" : "Source"}
              </button>
            ))}
          </span>
        )}
        <span className="pm-fpreview__actions">
          {address && (
            <Button variant="ghost" size="sm" icon="download" onClick={download}>
              Download
            </Button>
          )}
          <Button variant="ghost" size="sm" onClick={open}>
            Open
          </Button>
          <IconButton
            size="sm"
            icon={hidden ? "chevron-right" : "chevron-down"}
            label={hidden ? "Show the preview" : "Hide the preview"}
            aria-expanded={!hidden}
            onClick={toggleHidden}
          />
        </span>
      </header>
      {!hidden && body}
      {!hidden && (more || unfolded) && !isPdf && (
        <footer className="pm-fpreview__foot">
          {unfolded ? (
            <Button variant="ghost" size="sm" onClick={() => setUnfolded(false)}>
              Show less
            </Button>
          ) : (
            <Button
              variant="ghost"
              size="sm"
              onClick={() => {
                setUnfolded(true);
                text.longer();
              }}
            >
              Show more
            </Button>
          )}
          <Button variant="ghost" size="sm" onClick={open}>
            Open
          </Button>
          {stillCut && !text.loadingMore && (
            <span className="pm-fpreview__cut">{STILL_CUT_TEXT}</span>
          )}
        </footer>
      )}
    </section>
  );
}
