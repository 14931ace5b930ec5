// Zoom steps shared by the image and PDF viewers.

export interface ZoomRange {
  min: number;
  max: number;
}

export const IMAGE_ZOOM: ZoomRange = { min: 1, max: 8 };
export const PDF_ZOOM: ZoomRange = { min: 0.5, max: 4 };

const STEP = 1.25;
const WHEEL_STEP = 1.1;

export function clampZoom(zoom: number, range: ZoomRange): number {
  return Math.min(range.max, Math.max(range.min, zoom));
}

/** One button press or key: up multiplies by 1.25, down divides. */
export function stepZoom(zoom: number, direction: 1 | -1, range: ZoomRange): number {
  return clampZoom(direction > 0 ? zoom * STEP : zoom / STEP, range);
}

/** The zoom after a key, or null when the key isn't a zoom key: "+"/"=" in, "-"/"_" out, "0" fit. */
export function zoomKey(key: string, zoom: number, range: ZoomRange): number | null {
  if (key === "+" || key === "=") return stepZoom(zoom, 1, range);
  if (key === "-" || key === "_") return stepZoom(zoom, -1, range);
  if (key === "0") return 1;
  return null;
}

/** Ctrl/⌘ with the wheel: 1.1 per notch, in when scrolling up. */
export function wheelZoom(zoom: number, deltaY: number, range: ZoomRange): number {
  if (deltaY === 0) return zoom;
  const notches = Math.max(1, Math.round(Math.abs(deltaY) / 100));
  const factor = WHEEL_STEP ** notches;
  return clampZoom(deltaY < 0 ? zoom * factor : zoom / factor, range);
}

/** The PDF page's scale: the stage width less 48 px, at most 3 times natural size, times the zoom. */
export function pdfScale(naturalWidth: number, stageWidth: number, zoom: number): number {
  if (naturalWidth <= 0) return zoom;
  const fit = Math.min(Math.max(stageWidth - 48, 1) / naturalWidth, 3);
  return fit * zoom;
}

/** A click without dragging toggles between fit and 2x. */
export function clickZoom(zoom: number): number {
  return zoom === 1 ? 2 : 1;
}

/** Movement beyond this many pixels makes a press a drag rather than a click. */
export const DRAG_SLOP = 3;
