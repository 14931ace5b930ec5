// Where the floating huddle window sits: distances from the main window's right and bottom
// edges, kept so that a margin stays free on every side.

export interface Placement {
  right: number;
  bottom: number;
}

export interface Size {
  width: number;
  height: number;
}

export const WINDOW_MARGIN = 16;
const DEFAULT_HEIGHT = 400;

/** Right 24, and high enough that a 400 px window clears the bottom bar area. */
export function defaultPlacement(viewportHeight: number): Placement {
  return { right: 24, bottom: Math.max(WINDOW_MARGIN, viewportHeight - DEFAULT_HEIGHT - 72) };
}

/** A stored placement, or null unless it is JSON with two finite numbers. */
export function parsePlacement(raw: string | null): Placement | null {
  if (!raw) return null;
  try {
    const value = JSON.parse(raw) as Partial<Record<keyof Placement, unknown>> | null;
    if (!value || typeof value !== "object") return null;
    const { right, bottom } = value;
    if (typeof right !== "number" || typeof bottom !== "number") return null;
    if (!Number.isFinite(right) || !Number.isFinite(bottom)) return null;
    return { right, bottom };
  } catch {
    return null;
  }
}

function within(value: number, room: number): number {
  // A window too big for the room keeps its top-left margin rather than going off screen there.
  return Math.max(WINDOW_MARGIN, Math.min(value, room - WINDOW_MARGIN));
}

/** Pulls the window back so that the margin stays free on every side. */
export function clampPlacement(at: Placement, size: Size, viewport: Size): Placement {
  const right = within(at.right, viewport.width - size.width);
  const bottom = within(at.bottom, viewport.height - size.height);
  return right === at.right && bottom === at.bottom ? at : { right, bottom };
}

/** Where a drag that started at `from` (pointer at `start`) has taken the window. */
export function draggedPlacement(
  from: Placement,
  start: { x: number; y: number },
  pointer: { x: number; y: number },
): Placement {
  return { right: from.right - (pointer.x - start.x), bottom: from.bottom - (pointer.y - start.y) };
}
