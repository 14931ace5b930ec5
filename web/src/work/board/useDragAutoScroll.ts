// Scrolls the board sideways and the work body up and down while a card is dragged near their
// edges: one step a frame, from the last pointer position, only while a drag is under way.
import { useCallback, useEffect, useMemo, useRef, type RefObject } from "react";
import { edgeScroll } from "./board";

/** The nearest ancestor that scrolls vertically: the work body around the board. */
export function scrollBodyOf(element: HTMLElement): HTMLElement | null {
  const win = element.ownerDocument.defaultView;
  for (let at = element.parentElement; at; at = at.parentElement) {
    const overflow = win?.getComputedStyle(at).overflowY;
    if (overflow === "auto" || overflow === "scroll") return at;
  }
  return null;
}

export interface DragAutoScroll {
  /** From the drag's start: follows the pointer and steps every frame. */
  start(): void;
  /** At drag end or drop. */
  stop(): void;
}

export function useDragAutoScroll(board: RefObject<HTMLElement | null>): DragAutoScroll {
  const frame = useRef<number | null>(null);
  const pointer = useRef<{ x: number; y: number } | null>(null);
  const untrack = useRef<(() => void) | null>(null);

  const stop = useCallback(() => {
    if (frame.current !== null) cancelAnimationFrame(frame.current);
    frame.current = null;
    untrack.current?.();
    untrack.current = null;
    pointer.current = null;
  }, []);

  const step = useCallback(() => {
    frame.current = requestAnimationFrame(step);
    const el = board.current;
    const at = pointer.current;
    if (!el || !at) return;
    const win = el.ownerDocument.defaultView!;
    const body = scrollBodyOf(el);
    const boardBox = el.getBoundingClientRect();
    const bodyBox = body?.getBoundingClientRect() ?? {
      left: 0,
      right: win.innerWidth,
      top: 0,
      bottom: win.innerHeight,
    };
    // The board's sides as the user sees them: clipped to the work body and the window.
    const left = Math.max(boardBox.left, bodyBox.left, 0);
    const right = Math.min(boardBox.right, bodyBox.right, win.innerWidth);
    const top = Math.max(bodyBox.top, 0);
    const bottom = Math.min(bodyBox.bottom, win.innerHeight);
    if (at.y >= Math.max(boardBox.top, top) && at.y <= Math.min(boardBox.bottom, bottom)) {
      const dx = edgeScroll(at.x, left, right);
      if (dx) el.scrollLeft += dx;
    }
    if (body && at.x >= bodyBox.left && at.x <= bodyBox.right) {
      const dy = edgeScroll(at.y, top, bottom);
      if (dy) body.scrollTop += dy;
    }
  }, [board]);

  const start = useCallback(() => {
    stop();
    const doc = board.current?.ownerDocument ?? document;
    const follow = (event: DragEvent) => {
      pointer.current = { x: event.clientX, y: event.clientY };
    };
    doc.addEventListener("dragover", follow, true);
    untrack.current = () => doc.removeEventListener("dragover", follow, true);
    frame.current = requestAnimationFrame(step);
  }, [board, step, stop]);

  useEffect(() => stop, [stop]);

  return useMemo(() => ({ start, stop }), [start, stop]);
}
