// The square crop: where the picture sits in the view, zooming about the centre, and what is cut.

/** The crop view's side, in CSS pixels. */
export const VIEW = 280;
export const MIN_ZOOM = 1;
export const MAX_ZOOM = 4;
export const WHEEL_FACTOR = 1.08;
export const KEY_FACTOR = 1.15;
export const NUDGE = 10;
export const NUDGE_FAR = 40;
export const MAX_OUTPUT = 512;

export interface CropState {
  /** The picture's natural size. */
  width: number;
  height: number;
  zoom: number;
  /** The picture's top-left corner in view pixels (zero or negative). */
  x: number;
  y: number;
}

/** View pixels per source pixel. */
export function scaleOf(c: Pick<CropState, "width" | "height" | "zoom">): number {
  return (VIEW / Math.min(c.width, c.height)) * c.zoom;
}

/** Keeps the picture covering the whole view. */
function covered(c: CropState): CropState {
  const s = scaleOf(c);
  const clamp = (v: number, min: number) => Math.min(0, Math.max(min, v));
  return { ...c, x: clamp(c.x, VIEW - c.width * s), y: clamp(c.y, VIEW - c.height * s) };
}

/** The shorter side fills the view and the picture is centred. */
export function initialCrop(width: number, height: number): CropState {
  const s = scaleOf({ width, height, zoom: 1 });
  return { width, height, zoom: 1, x: (VIEW - width * s) / 2, y: (VIEW - height * s) / 2 };
}

/** Zooms to a level between 1 and 4, keeping the point under the view's centre in place. */
export function zoomTo(c: CropState, zoom: number): CropState {
  const next = Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, zoom));
  const before = scaleOf(c);
  const after = scaleOf({ ...c, zoom: next });
  const cx = (VIEW / 2 - c.x) / before;
  const cy = (VIEW / 2 - c.y) / before;
  return covered({ ...c, zoom: next, x: VIEW / 2 - cx * after, y: VIEW / 2 - cy * after });
}

export function moveBy(c: CropState, dx: number, dy: number): CropState {
  return covered({ ...c, x: c.x + dx, y: c.y + dy });
}

export interface SourceSquare {
  x: number;
  y: number;
  size: number;
}

/** The part of the picture the view shows, in source pixels. */
export function visibleSquare(c: CropState): SourceSquare {
  const s = scaleOf(c);
  return { x: -c.x / s, y: -c.y / s, size: VIEW / s };
}

/** The side of the output picture: the crop's size in source pixels, at most 512. */
export function outputSide(square: SourceSquare): number {
  return Math.max(1, Math.min(MAX_OUTPUT, Math.round(square.size)));
}

/** What a key does to the crop, or null when the key isn't one of the crop's. */
export function cropKey(c: CropState, key: string, shift: boolean): CropState | null {
  const step = shift ? NUDGE_FAR : NUDGE;
  switch (key) {
    case "+":
    case "=":
      return zoomTo(c, c.zoom * KEY_FACTOR);
    case "-":
      return zoomTo(c, c.zoom / KEY_FACTOR);
    // The picture moves the way the arrow points.
    case "ArrowLeft":
      return moveBy(c, -step, 0);
    case "ArrowRight":
      return moveBy(c, step, 0);
    case "ArrowUp":
      return moveBy(c, 0, -step);
    case "ArrowDown":
      return moveBy(c, 0, step);
    default:
      return null;
  }
}

/** One wheel notch in (negative delta) multiplies the zoom by 1.08, one out divides it. */
export function wheelZoom(c: CropState, deltaY: number): CropState {
  if (deltaY === 0) return c;
  return zoomTo(c, deltaY < 0 ? c.zoom * WHEEL_FACTOR : c.zoom / WHEEL_FACTOR);
}
