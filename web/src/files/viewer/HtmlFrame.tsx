import { useLayoutEffect, useMemo, useRef, useState } from "react";
import { lockedHtml } from "./lockedHtml";
import "./viewer.css";

/** The width a thumbnail's page is laid out at before it is scaled down to the box. */
export const THUMBNAIL_LAYOUT_WIDTH = 1024;

export interface HtmlFrameProps {
  /** The page's own text; the locked-down policy is added here. */
  html: string;
  title: string;
  /** A small picture of the page: laid out 1,024 px wide, scaled, no focus or pointer. */
  thumbnail?: boolean;
  /** The thumbnail's taller box (460 px instead of 260 px). */
  tall?: boolean;
}

/**
 * An HTML page in a frame with every sandbox permission withheld: no scripts, forms, pop-ups or
 * same-origin access; no referrer and no extra permissions. Only ever from `srcdoc`: the page's
 * policy refuses blob: and data: frames.
 */
export function HtmlFrame({ html, title, thumbnail, tall }: HtmlFrameProps) {
  const srcDoc = useMemo(() => lockedHtml(html), [html]);
  const boxRef = useRef<HTMLDivElement>(null);
  const [boxWidth, setBoxWidth] = useState(0);

  useLayoutEffect(() => {
    const box = boxRef.current;
    if (!thumbnail || !box) return;
    const measure = () => setBoxWidth(box.clientWidth);
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(box);
    return () => observer.disconnect();
  }, [thumbnail]);

  const frame = (
    <iframe
      className="pm-html-frame__page"
      title={title}
      srcDoc={srcDoc}
      sandbox=""
      referrerPolicy="no-referrer"
      {...(thumbnail ? { tabIndex: -1, "aria-hidden": true } : {})}
    />
  );
  if (!thumbnail) return <div className="pm-html-frame">{frame}</div>;

  const height = tall ? 460 : 260;
  const scale = boxWidth > 0 ? boxWidth / THUMBNAIL_LAYOUT_WIDTH : 0;
  return (
    <div
      ref={boxRef}
      className="pm-html-frame pm-html-frame--thumbnail"
      style={{ height }}
      data-tall={tall ? "" : undefined}
    >
      {scale > 0 && (
        <div
          className="pm-html-frame__scaler"
          style={{
            width: THUMBNAIL_LAYOUT_WIDTH,
            height: height / scale,
            transform: `scale(${scale})`,
          }}
        >
          {frame}
        </div>
      )}
    </div>
  );
}
