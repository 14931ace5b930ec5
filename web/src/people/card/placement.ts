// Where the profile card goes beside the name or mention that opened it.

export const CARD_WIDTH = 304;
export const CARD_MARGIN = 8;
/** The height assumed until the card has been measured. */
export const CARD_HEIGHT_GUESS = 320;

export interface AnchorRect {
  left: number;
  right: number;
  top: number;
  width: number;
}

/**
 * Right of the anchor (of its start, 52 px in, when the anchor is a wide row), else left of
 * it; level with its top; 8 px from every window edge.
 */
export function placeCard(
  anchor: AnchorRect,
  view: { width: number; height: number },
  cardHeight: number = CARD_HEIGHT_GUESS,
): { left: number; top: number } {
  let left = (anchor.width > 240 ? anchor.left + 52 : anchor.right) + CARD_MARGIN;
  if (left + CARD_WIDTH > view.width - CARD_MARGIN) {
    left = Math.max(CARD_MARGIN, anchor.left - CARD_MARGIN - CARD_WIDTH);
  }
  const lowest = view.height - cardHeight - CARD_MARGIN;
  const top = Math.max(CARD_MARGIN, Math.min(anchor.top - CARD_MARGIN, lowest));
  return { left, top };
}
