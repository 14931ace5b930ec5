// The scroll arithmetic of the list, kept apart from the DOM so it can be tested as numbers.

/** Within this distance of the end the list follows new content. */
export const STICK_PX = 80;
/** Beyond this distance from the end "Jump to latest" shows. */
export const JUMP_PX = 240;
/** Within this distance of the top an older page loads. */
export const OLDER_PX = 80;
/** The pill scrolls to this far above the divider. */
export const PILL_GAP_PX = 56;
/** A thread's boundary opens this far below the top. */
export const BOUNDARY_TOP_PX = 12;
/** How many older pages a jump to a message may load. */
export const JUMP_PAGES = 5;
/** How long a jumped-to row flashes. */
export const FLASH_MS = 1_800;
/** On-screen time after which the next arrival moves the divider. */
export const BOUNDARY_SEEN_MS = 4_000;
export const BOUNDARY_TICK_MS = 500;
/** How long an unread row stays in view before it counts as seen. */
export const SEEN_MS = 1_400;
/** How much of an unread row must show (all of a shorter one). */
export const SEEN_PX = 80;
/** A list of this many rows or fewer is mounted whole. */
export const WHOLE_ROWS = 40;

export interface ScrollBox {
  scrollTop: number;
  scrollHeight: number;
  clientHeight: number;
}

export function distanceFromEnd(box: ScrollBox): number {
  return Math.max(0, box.scrollHeight - box.clientHeight - box.scrollTop);
}

export interface OlderCheck {
  inRoom: boolean;
  scrollTop: number;
  complete: boolean;
  loading: boolean;
  /** The last page added nothing: only the user scrolling back starts another. */
  stalled: boolean;
}

export function shouldLoadOlder(c: OlderCheck): boolean {
  return c.inRoom && !c.complete && !c.loading && !c.stalled && c.scrollTop < OLDER_PX;
}

/**
 * After older messages went in above: the same distance from the end. `heightBefore` is the
 * content's height before the page; the current position may already include the user's own
 * scrolling since.
 */
export function keepDistanceFromEnd(
  scrollTop: number,
  heightBefore: number,
  heightNow: number,
): number {
  return scrollTop + (heightNow - heightBefore);
}

/** The first visible row moved from `rowTopBefore` to `rowTopNow` in the content: follow it. */
export function keepRowStill(scrollTop: number, rowTopBefore: number, rowTopNow: number): number {
  return scrollTop + (rowTopNow - rowTopBefore);
}

/** The position that shows a row in the middle of the view (its top when taller than the view). */
export function centredTop(rowTop: number, rowHeight: number, viewHeight: number): number {
  return Math.max(0, rowTop - Math.max(0, (viewHeight - rowHeight) / 2));
}

export type Placement = "above" | "on" | "below";

/** Where a piece of content lies against the view. */
export function placement(top: number, height: number, box: ScrollBox): Placement {
  if (top + height <= box.scrollTop) return "above";
  if (top >= box.scrollTop + box.clientHeight) return "below";
  return "on";
}

/**
 * The index of the first row whose bottom is below the top of the view, by halving: rows are
 * in content order. `bottomOf(i)` is the bottom of row i within the content.
 */
export function firstVisibleIndex(
  count: number,
  bottomOf: (index: number) => number,
  scrollTop: number,
): number {
  let lo = 0;
  let hi = count;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (bottomOf(mid) > scrollTop) hi = mid;
    else lo = mid + 1;
  }
  return lo < count ? lo : -1;
}

/** Enough of a row shows to count it as seen: SEEN_PX of it, or all of a shorter one. */
export function seenEnough(visibleHeight: number, rowHeight: number): boolean {
  return visibleHeight + 0.5 >= Math.min(SEEN_PX, rowHeight);
}
