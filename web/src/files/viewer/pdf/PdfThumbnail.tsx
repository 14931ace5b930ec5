import { useEffect, useRef, useState } from "react";
import { LoadError } from "../fetching";
import { isCancelled, openPdf } from "./load";
import "../viewer.css";

export interface PdfThumbnailProps {
  /** The file's address. */
  url: string;
  /** CSS pixels; drawn at the device pixel ratio. 240 by default. */
  width?: number;
  onPages?: (count: number) => void;
  /** The HTTP status of a refused answer, or null when the file couldn't be read or drawn. */
  onFail?: (status: number | null) => void;
}

/** The first page of a PDF, fading in once drawn. */
export function PdfThumbnail({ url, width = 240, onPages, onFail }: PdfThumbnailProps) {
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const [drawn, setDrawn] = useState(false);
  const callbacks = useRef({ onPages, onFail });
  useEffect(() => {
    callbacks.current = { onPages, onFail };
  }, [onPages, onFail]);

  useEffect(() => {
    const abort = new AbortController();
    let cancelRender: (() => void) | null = null;
    setDrawn(false);
    (async () => {
      try {
        const doc = await openPdf(url, abort.signal);
        if (abort.signal.aborted) return;
        abort.signal.addEventListener("abort", () => void doc.destroy(), { once: true });
        callbacks.current.onPages?.(doc.numPages);
        const page = await doc.getPage(1);
        const canvas = canvasRef.current;
        if (abort.signal.aborted || !canvas) return;
        const ratio = window.devicePixelRatio || 1;
        const viewport = page.getViewport({
          scale: (width * ratio) / page.getViewport({ scale: 1 }).width,
        });
        canvas.width = Math.round(viewport.width);
        canvas.height = Math.round(viewport.height);
        canvas.style.width = `${width}px`;
        canvas.style.height = `${Math.round(viewport.height / ratio)}px`;
        const task = page.render({ canvas, viewport });
        cancelRender = () => task.cancel();
        await task.promise;
        if (!abort.signal.aborted) setDrawn(true);
      } catch (error) {
        if (abort.signal.aborted || isCancelled(error)) return;
        callbacks.current.onFail?.(error instanceof LoadError ? error.status : null);
      }
    })();
    return () => {
      cancelRender?.();
      abort.abort();
    };
  }, [url, width]);

  return (
    <canvas
      ref={canvasRef}
      className="pm-pdf-thumb"
      data-drawn={drawn ? "" : undefined}
      aria-hidden="true"
      width={0}
      height={0}
    />
  );
}
