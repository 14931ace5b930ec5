// Side panel widths: what is stored, and the room a panel has.
import { PANEL_MIN } from "../sizing";

/** A stored width: whole pixels, at least the minimum; anything else reads as the default. */
export function readPanelWidth(
  text: string | null,
  defaultWidth: number,
  min: number = PANEL_MIN,
): number {
  const n = text === null || text.trim() === "" ? NaN : Number(text);
  return Number.isFinite(n) && n >= min ? Math.round(n) : defaultWidth;
}

/**
 * The widest a panel may be: its right edge minus the edge the main view keeps (the
 * container's left + 48 px over the view, else the right of the container's first child
 * + 360 px). Never below the minimum, however narrow the window.
 */
export function panelMaxWidth(
  panelRight: number,
  limit: { overlay: true; containerLeft: number } | { overlay: false; firstChildRight: number },
  min: number = PANEL_MIN,
): number {
  const edge = limit.overlay ? limit.containerLeft + 48 : limit.firstChildRight + 360;
  return Math.max(min, Math.floor(panelRight - edge));
}

export function clampWidth(width: number, min: number, max: number): number {
  return Math.round(Math.max(min, Math.min(width, Math.max(min, max))));
}
