// Where a relay's pop-over goes beside the name or face that opened it.

export const RELAY_POPOVER_WIDTH = 288;
/** From the element, and the least from every window edge. */
export const RELAY_POPOVER_GAP = 8;

export interface RelayAnchorRect {
  left: number;
  right: number;
  top: number;
}

/**
 * Right of the element, else left of it when the window has no room on the right; level with
 * its top; always kept 8 px inside the window (the top edge wins when the card is too tall).
 */
export function placeRelayPopover(
  anchor: RelayAnchorRect,
  view: { width: number; height: number },
  height: number,
): { left: number; top: number } {
  const gap = RELAY_POPOVER_GAP;
  const width = RELAY_POPOVER_WIDTH;
  let left = anchor.right + gap;
  if (left + width > view.width - gap) left = anchor.left - gap - width;
  left = Math.max(gap, Math.min(left, view.width - gap - width));
  const top = Math.max(gap, Math.min(anchor.top, view.height - gap - height));
  return { left, top };
}
