import { useEffect, useRef, useState } from "react";
import { LoadError } from "../fetching";
import { isCancelled, openPdf } from "./load";
import "../viewer.css";

export interface PdfThumbnailProps {
  /** The file's address. */
  url: string;
  /** CSS pixels; drawn at the device pixel ratio. 240 by default. */
  width?: number;
  /** CSS pixels: with it the page fits inside `width` by `height` (a box held before it draws). */
  height?: number;
  onPages?: (count: number) => void;
  /** The HTTP status of a refused answer, or null when the file couldn't be read or drawn. */
  onFail?: (status: number | null) => void;
}

/** The first page of a PDF, fading in once drawn. */
export function PdfThumbnail({ url, width = 240, height, onPages, onFail }: PdfThumbnailProps) {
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
        const whole = page.getViewport({ scale: 1 });
        const fit = Math.min(width / whole.width, height ? height / whole.height : Infinity);
        const viewport = page.getViewport({ scale: fit * ratio });
        canvas.width = Math.round(viewport.width);
        canvas.height = Math.round(viewport.height);
        canvas.style.width = `${Math.round(whole.width * fit)}px`;
        canvas.style.height = `${Math.round(whole.height * fit)}px`;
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
  }, [url, width, height]);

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
