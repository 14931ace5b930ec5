// Width rules of the settings screen and of the pages inside it.

/** Below this screen width the navigation becomes a drawer. */
export const DRAWER_BELOW = 860;
/** Content narrower than this gets the compact form of a page. */
export const COMPACT_BELOW = 1000;
/** Content narrower than this gets the narrow form. */
export const NARROW_BELOW = 860;
/** Section navigation below this width becomes a select. */
export const SECTION_SELECT_BELOW = 760;

export interface LayoutHint {
  compact: boolean;
  narrow: boolean;
}

export function usesDrawer(screenWidth: number): boolean {
  return screenWidth < DRAWER_BELOW;
}

export function layoutHint(contentWidth: number): LayoutHint {
  return { compact: contentWidth < COMPACT_BELOW, narrow: contentWidth < NARROW_BELOW };
}
