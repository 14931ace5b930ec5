import { useEffect, useRef, useState, type PointerEvent } from "react";
import { Button, Modal } from "../ui";
import {
  cropKey,
  initialCrop,
  MAX_ZOOM,
  MIN_ZOOM,
  moveBy,
  scaleOf,
  VIEW,
  visibleSquare,
  wheelZoom,
  zoomTo,
} from "./crop";
import { CANT_PREPARE, encodeSquare } from "./picture";

export interface CropPicture {
  url: string;
  image: CanvasImageSource;
  width: number;
  height: number;
}

export interface CropDialogProps {
  picture: CropPicture;
  title: string;
  /** Shows a circular frame over the square. */
  round?: boolean;
  /** Receives the cropped picture; a rejection shows its message in the dialog. */
  onUse(picture: Blob): Promise<void>;
  onClose(): void;
  /** Encodes the square; the canvas encoder by default. */
  encode?: typeof encodeSquare;
}

export function CropDialog({
  picture,
  title,
  round,
  onUse,
  onClose,
  encode = encodeSquare,
}: CropDialogProps) {
  const [crop, setCrop] = useState(() => initialCrop(picture.width, picture.height));
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const view = useRef<HTMLDivElement>(null);
  const drag = useRef<{ x: number; y: number } | null>(null);

  // The wheel needs a listener that may cancel scrolling, which React's is not.
  useEffect(() => {
    const el = view.current;
    if (!el) return;
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      setCrop((c) => wheelZoom(c, event.deltaY));
    };
    el.addEventListener("wheel", onWheel, { passive: false });
    return () => el.removeEventListener("wheel", onWheel);
  }, []);

  const use = async () => {
    setBusy(true);
    setError(null);
    try {
      let blob: Blob;
      try {
        blob = await encode(picture.image, visibleSquare(crop));
      } catch {
        throw new Error(CANT_PREPARE);
      }
      await onUse(blob);
      onClose();
    } catch (e) {
      setError(e instanceof Error ? e.message : String(e));
      setBusy(false);
    }
  };

  const pointerDown = (event: PointerEvent<HTMLDivElement>) => {
    if (busy) return;
    drag.current = { x: event.clientX, y: event.clientY };
    event.currentTarget.setPointerCapture?.(event.pointerId);
  };
  const pointerMove = (event: PointerEvent<HTMLDivElement>) => {
    const from = drag.current;
    if (!from) return;
    drag.current = { x: event.clientX, y: event.clientY };
    setCrop((c) => moveBy(c, event.clientX - from.x, event.clientY - from.y));
  };
  const pointerUp = () => {
    drag.current = null;
  };

  const s = scaleOf(crop);
  return (
    <Modal
      width={400}
      header={title}
      onClose={() => {
        if (!busy) onClose();
      }}
      footer={
        <>
          <Button variant="secondary" disabled={busy} onClick={onClose}>
            Cancel
          </Button>
          <Button variant="primary" disabled={busy} onClick={() => void use()}>
            {busy ? "Uploading…" : "Use this picture"}
          </Button>
        </>
      }
    >
      <div className="pm-crop">
        <div
          ref={view}
          className="pm-crop__view"
          data-round={round ? "1" : undefined}
          style={{ width: VIEW, height: VIEW }}
          tabIndex={0}
          role="group"
          aria-label="Picture to crop. Drag or use the arrow keys to move it; + and - zoom."
          onPointerDown={pointerDown}
          onPointerMove={pointerMove}
          onPointerUp={pointerUp}
          onPointerCancel={pointerUp}
          onKeyDown={(event) => {
            if (busy) return;
            const next = cropKey(crop, event.key, event.shiftKey);
            if (!next) return;
            event.preventDefault();
            setCrop(next);
          }}
        >
          <img
            src={picture.url}
            alt=""
            draggable={false}
            className="pm-crop__image"
            style={{
              width: picture.width * s,
              height: picture.height * s,
              transform: `translate(${crop.x}px, ${crop.y}px)`,
            }}
          />
          {round && <div className="pm-crop__ring" aria-hidden />}
        </div>
        <input
          type="range"
          className="pm-crop__zoom"
          aria-label="Zoom"
          min={MIN_ZOOM}
          max={MAX_ZOOM}
          step={0.01}
          value={crop.zoom}
          disabled={busy}
          onChange={(event) => setCrop((c) => zoomTo(c, Number(event.target.value)))}
        />
        {error && (
          <p className="pm-crop__error" role="alert">
            {error}
          </p>
        )}
      </div>
    </Modal>
  );
}
