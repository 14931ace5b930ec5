import {
  useCallback,
  useEffect,
  useRef,
  useState,
  type PointerEvent as ReactPointerEvent,
} from "react";
import { Spinner } from "../../ui";
import { keyBelongsToField } from "./keys";
import { DRAG_SLOP, IMAGE_ZOOM, clickZoom, wheelZoom, zoomKey } from "./zoom";
import { ZoomControls } from "./ZoomControls";
import "./viewer.css";

export interface ImageViewerProps {
  url: string;
  name: string;
  /** The picture didn't load. */
  onFail: () => void;
}

interface Drag {
  x: number;
  y: number;
  panX: number;
  panY: number;
  moved: boolean;
}

/**
 * A picture (SVG too, only ever through <img>) with zoom from 1 to 8, the keys, Ctrl/⌘ with the
 * wheel, a click toggling fit and 2x, and dragging to pan while zoomed.
 */
export function ImageViewer({ url, name, onFail }: ImageViewerProps) {
  const [zoom, setZoomState] = useState(1);
  const [pan, setPan] = useState({ x: 0, y: 0 });
  const [loaded, setLoaded] = useState(false);
  const drag = useRef<Drag | null>(null);
  const stageRef = useRef<HTMLDivElement>(null);

  const setZoom = useCallback((next: number) => {
    setZoomState(next);
    // Back at fit the picture is centred again.
    if (next === 1) setPan({ x: 0, y: 0 });
  }, []);

  useEffect(() => setLoaded(false), [url]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented || event.ctrlKey || event.metaKey || event.altKey) return;
      if (keyBelongsToField(event)) return;
      const next = zoomKey(event.key, zoom, IMAGE_ZOOM);
      if (next === null) return;
      event.preventDefault();
      setZoom(next);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [zoom, setZoom]);

  // Not passive, so Ctrl/⌘ with the wheel zooms the picture rather than the page.
  useEffect(() => {
    const stage = stageRef.current;
    if (!stage) return;
    const onWheel = (event: WheelEvent) => {
      if (!event.ctrlKey && !event.metaKey) return;
      event.preventDefault();
      setZoom(wheelZoom(zoom, event.deltaY, IMAGE_ZOOM));
    };
    stage.addEventListener("wheel", onWheel, { passive: false });
    return () => stage.removeEventListener("wheel", onWheel);
  }, [zoom, setZoom]);

  const onPointerDown = (event: ReactPointerEvent<HTMLImageElement>) => {
    if (event.button !== 0) return;
    event.currentTarget.setPointerCapture?.(event.pointerId);
    drag.current = { x: event.clientX, y: event.clientY, panX: pan.x, panY: pan.y, moved: false };
  };
  const onPointerMove = (event: ReactPointerEvent<HTMLImageElement>) => {
    const d = drag.current;
    if (!d) return;
    const dx = event.clientX - d.x;
    const dy = event.clientY - d.y;
    if (!d.moved && Math.hypot(dx, dy) > DRAG_SLOP) d.moved = true;
    if (d.moved && zoom > 1) setPan({ x: d.panX + dx / zoom, y: d.panY + dy / zoom });
  };
  const onPointerUp = () => {
    const d = drag.current;
    drag.current = null;
    if (d && !d.moved) setZoom(clickZoom(zoom));
  };

  return (
    <div className="pm-image">
      <div className="pm-viewer__toolbar" role="toolbar" aria-label="Zoom">
        <ZoomControls zoom={zoom} range={IMAGE_ZOOM} onZoom={setZoom} />
      </div>
      <div ref={stageRef} className="pm-image__stage" data-zoomed={zoom > 1 ? "" : undefined}>
        {!loaded && (
          <div className="pm-viewer__loading">
            <Spinner size={20} />
          </div>
        )}
        <img
          className="pm-image__picture"
          src={url}
          alt={name}
          draggable={false}
          data-zoom={zoom}
          style={{ transform: `scale(${zoom}) translate(${pan.x}px, ${pan.y}px)` }}
          onLoad={() => setLoaded(true)}
          onError={onFail}
          onPointerDown={onPointerDown}
          onPointerMove={onPointerMove}
          onPointerUp={onPointerUp}
          onPointerCancel={() => (drag.current = null)}
        />
      </div>
    </div>
  );
}
