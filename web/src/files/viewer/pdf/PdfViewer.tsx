import { useCallback, useEffect, useRef, useState } from "react";
import type { PDFDocumentProxy } from "pdfjs-dist";
import { IconButton, Spinner } from "../../../ui";
import { LoadError } from "../fetching";
import { isCancelled, openPdf } from "./load";
import { PDF_ZOOM, pdfScale, zoomKey } from "../zoom";
import { ZoomControls } from "../ZoomControls";
import { keyBelongsToField } from "../keys";
import "../viewer.css";

export interface PdfViewerProps {
  url: string;
  /** The HTTP status of a refused answer, or null when the file couldn't be read or drawn. */
  onFail: (status: number | null) => void;
}

/** A PDF page by page: fit to the stage, zoom, Page Up and Page Down. */
export function PdfViewer({ url, onFail }: PdfViewerProps) {
  const [doc, setDoc] = useState<PDFDocumentProxy | null>(null);
  const [pageNumber, setPageNumber] = useState(1);
  const [zoom, setZoom] = useState(1);
  const [stageWidth, setStageWidth] = useState(0);
  const stageRef = useRef<HTMLDivElement>(null);
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const failRef = useRef(onFail);
  useEffect(() => {
    failRef.current = onFail;
  }, [onFail]);

  useEffect(() => {
    const abort = new AbortController();
    setDoc(null);
    setPageNumber(1);
    openPdf(url, abort.signal).then(
      (opened) => {
        if (abort.signal.aborted) return void opened.destroy();
        setDoc(opened);
        abort.signal.addEventListener("abort", () => void opened.destroy(), { once: true });
      },
      (error: unknown) => {
        if (!abort.signal.aborted)
          failRef.current(error instanceof LoadError ? error.status : null);
      },
    );
    return () => abort.abort();
  }, [url]);

  useEffect(() => {
    const stage = stageRef.current;
    if (!stage) return;
    const measure = () => setStageWidth(stage.clientWidth);
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(stage);
    return () => observer.disconnect();
  }, []);

  // Draw the page; a newer draw cancels the one before.
  useEffect(() => {
    const canvas = canvasRef.current;
    if (!doc || !canvas || stageWidth <= 0) return;
    let cancel: (() => void) | null = null;
    let stale = false;
    (async () => {
      try {
        const page = await doc.getPage(pageNumber);
        if (stale) return;
        const natural = page.getViewport({ scale: 1 });
        const scale = pdfScale(natural.width, stageWidth, zoom);
        const ratio = window.devicePixelRatio || 1;
        const viewport = page.getViewport({ scale: scale * ratio });
        canvas.width = Math.round(viewport.width);
        canvas.height = Math.round(viewport.height);
        canvas.style.width = `${Math.round(viewport.width / ratio)}px`;
        canvas.style.height = `${Math.round(viewport.height / ratio)}px`;
        const task = page.render({ canvas, viewport });
        cancel = () => task.cancel();
        await task.promise;
      } catch (error) {
        if (!stale && !isCancelled(error)) failRef.current(null);
      }
    })();
    return () => {
      stale = true;
      cancel?.();
    };
  }, [doc, pageNumber, zoom, stageWidth]);

  const pages = doc?.numPages ?? 0;
  const goTo = useCallback(
    (n: number) => {
      if (!pages) return;
      setPageNumber(Math.min(pages, Math.max(1, n)));
      stageRef.current?.scrollTo?.({ top: 0 });
    },
    [pages],
  );

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented || keyBelongsToField(event)) return;
      if (event.key === "PageDown" || event.key === "PageUp") {
        event.preventDefault();
        goTo(pageNumber + (event.key === "PageDown" ? 1 : -1));
        return;
      }
      if (event.ctrlKey || event.metaKey || event.altKey) return;
      const next = zoomKey(event.key, zoom, PDF_ZOOM);
      if (next !== null) {
        event.preventDefault();
        setZoom(next);
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [goTo, pageNumber, zoom]);

  const label = pages ? `Page ${pageNumber} of ${pages}` : "";
  return (
    <div className="pm-pdf">
      <div className="pm-viewer__toolbar" role="toolbar" aria-label="PDF">
        <IconButton
          icon="chevron-left"
          label="Previous page (Page Up)"
          size="sm"
          disabled={pageNumber <= 1}
          onClick={() => goTo(pageNumber - 1)}
        />
        <span className="pm-viewer__toolbar-text" aria-live="polite">
          {label}
        </span>
        <IconButton
          icon="chevron-right"
          label="Next page (Page Down)"
          size="sm"
          disabled={!pages || pageNumber >= pages}
          onClick={() => goTo(pageNumber + 1)}
        />
        <span className="pm-viewer__toolbar-gap" />
        <ZoomControls zoom={zoom} range={PDF_ZOOM} onZoom={setZoom} />
      </div>
      <div ref={stageRef} className="pm-pdf__stage">
        {!doc && (
          <div className="pm-viewer__loading">
            <Spinner size={20} />
          </div>
        )}
        <canvas
          ref={canvasRef}
          className="pm-pdf__page"
          role="img"
          aria-label={label || undefined}
          hidden={!doc}
        />
      </div>
    </div>
  );
}
