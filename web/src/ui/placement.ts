// Where a menu or pop-up goes relative to the control that opened it.

export interface AnchorBox {
  top: number;
  bottom: number;
  left: number;
  width: number;
}

export interface PlacementOptions {
  /** The window's inner size. */
  viewWidth: number;
  viewHeight: number;
  /** The most the pop-up may be tall. */
  maxHeight: number;
  /** Open upwards when less than this remains below (and more is above). */
  flipBelow: number;
  minWidth?: number;
  minHeight?: number;
  gap?: number;
  margin?: number;
}

export interface Placement {
  /** Set when opening downwards. */
  top?: number;
  /** Set when opening upwards: distance from the window's bottom edge. */
  bottom?: number;
  left: number;
  width: number;
  maxHeight: number;
  upward: boolean;
}

export function placePopup(anchor: AnchorBox, o: PlacementOptions): Placement {
  const gap = o.gap ?? 4;
  const margin = o.margin ?? 8;
  const below = o.viewHeight - anchor.bottom - gap - margin;
  const above = anchor.top - gap - margin;
  const upward = below < o.flipBelow && above > below;
  const room = upward ? above : below;
  const maxHeight = Math.max(o.minHeight ?? 0, Math.min(o.maxHeight, room));
  const width = Math.min(Math.max(o.minWidth ?? 0, anchor.width), o.viewWidth - 2 * margin);
  const left = Math.max(margin, Math.min(anchor.left, o.viewWidth - margin - width));
  return upward
    ? { bottom: o.viewHeight - anchor.top + gap, left, width, maxHeight, upward }
    : { top: anchor.bottom + gap, left, width, maxHeight, upward };
}
