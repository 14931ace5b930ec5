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
  /** The most the pop-up may be tall; without it, as much as the window has. */
  maxHeight?: number;
  /** The height it needs until its content has been measured (see `contentHeight`). */
  flipBelow: number;
  /** The content's own height, measured once laid out: what it needs, in place of `flipBelow`. */
  contentHeight?: number;
  /** The side it is open on now, while open: it stays there as long as it fits. */
  upward?: boolean;
  /** "end" lines the pop-up's right edge up with the anchor's; it then keeps its own width. */
  align?: "start" | "end";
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
  /** Set when lined up with the anchor's end: distance from the window's right edge. */
  right?: number;
  width: number;
  maxHeight: number;
  upward: boolean;
}

/**
 * Opens downwards when what it needs fits below; otherwise upwards when there is more room
 * above. Once open it keeps its side while it fits there. Its height is capped to the room on
 * its side only when it doesn't fit there.
 */
export function placePopup(anchor: AnchorBox, o: PlacementOptions): Placement {
  const gap = o.gap ?? 4;
  const margin = o.margin ?? 8;
  const below = o.viewHeight - anchor.bottom - gap - margin;
  const above = anchor.top - gap - margin;
  const cap = o.maxHeight ?? Number.POSITIVE_INFINITY;
  const need = Math.min(o.contentHeight ?? o.flipBelow, cap);
  const kept = o.upward === undefined ? null : o.upward;
  const upward =
    kept !== null && need <= (kept ? above : below) ? kept : below < need && above > below;
  const room = upward ? above : below;
  const maxHeight = Math.max(o.minHeight ?? 0, Math.min(cap, room));
  const width = Math.min(Math.max(o.minWidth ?? 0, anchor.width), o.viewWidth - 2 * margin);
  const left = Math.max(margin, Math.min(anchor.left, o.viewWidth - margin - width));
  const right =
    o.align === "end" ? Math.max(margin, o.viewWidth - anchor.left - anchor.width) : undefined;
  return upward
    ? { bottom: o.viewHeight - anchor.top + gap, left, right, width, maxHeight, upward }
    : { top: anchor.bottom + gap, left, right, width, maxHeight, upward };
}

/** Whether two placements put the pop-up in the same spot. */
export function samePlacement(a: Placement | null, b: Placement | null): boolean {
  if (!a || !b) return a === b;
  return (
    a.top === b.top &&
    a.bottom === b.bottom &&
    a.left === b.left &&
    a.right === b.right &&
    a.width === b.width &&
    a.maxHeight === b.maxHeight &&
    a.upward === b.upward
  );
}

/**
 * A laid-out pop-up's own height: all of its content, scrolled or not, and its borders;
 * undefined while it has no height at all (not laid out), so the guess stands.
 */
export function contentHeightOf(el: HTMLElement): number | undefined {
  return el.scrollHeight + el.offsetHeight - el.clientHeight || undefined;
}
