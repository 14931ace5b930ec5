// A row too wide for its pane, scrolled sideways: edge shadows where more lies beyond, and a
// button on each such side that moves it one step. Measured on scroll, resize and on `watch`.
// Kept out of the kit (whose code all loads with the first paint) so it loads only with a board.
import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useState,
  type DragEventHandler,
  type ReactNode,
  type RefObject,
} from "react";
import { Icon } from "../ui";
import "./SideScroller.css";

export interface ScrollShadows {
  left: boolean;
  right: boolean;
}

export const scrollShadows = (
  scrollLeft: number,
  scrollWidth: number,
  width: number,
): ScrollShadows => ({
  left: scrollLeft > 2,
  right: scrollWidth - width - scrollLeft > 2,
});

function useScrollShadows(track: RefObject<HTMLElement | null>, watch: unknown) {
  const [shadows, setShadows] = useState<ScrollShadows>({ left: false, right: false });
  const measure = useCallback(() => {
    const el = track.current;
    if (!el) return;
    const next = scrollShadows(el.scrollLeft, el.scrollWidth, el.clientWidth);
    setShadows((now) => (now.left === next.left && now.right === next.right ? now : next));
  }, [track]);
  useLayoutEffect(() => {
    measure();
  }, [measure, watch]);
  useEffect(() => {
    const el = track.current;
    if (!el) return;
    const win = el.ownerDocument.defaultView!;
    win.addEventListener("resize", measure);
    const watcher = typeof ResizeObserver === "function" ? new ResizeObserver(measure) : null;
    watcher?.observe(el);
    return () => {
      win.removeEventListener("resize", measure);
      watcher?.disconnect();
    };
  }, [track, measure]);
  return { shadows, measure };
}

export interface SideScrollerProps {
  /** What scrolls, as the buttons name it: "board" gives "Scroll the board left". */
  what: string;
  /** Pixels a button moves the track. */
  step: number;
  trackRef: RefObject<HTMLDivElement | null>;
  /** Changes that can change the width without resizing the track, e.g. the column count. */
  watch?: unknown;
  className?: string;
  trackClassName?: string;
  onDragEnd?: DragEventHandler<HTMLDivElement>;
  children: ReactNode;
}

export function SideScroller({
  what,
  step,
  trackRef,
  watch,
  className,
  trackClassName,
  onDragEnd,
  children,
}: SideScrollerProps) {
  const { shadows, measure } = useScrollShadows(trackRef, watch);
  const scroll = (direction: -1 | 1) =>
    trackRef.current?.scrollBy({ left: direction * step, behavior: "smooth" });
  const button = (side: "left" | "right") => (
    <button
      type="button"
      className={`pm-side-scroller__button pm-side-scroller__button--${side}`}
      aria-label={`Scroll the ${what} ${side}`}
      title={`Scroll the ${what} ${side}`}
      onClick={() => scroll(side === "left" ? -1 : 1)}
    >
      <Icon name={side === "left" ? "chevron-left" : "chevron-right"} size={16} />
    </button>
  );
  return (
    <div
      className={className ? `pm-side-scroller ${className}` : "pm-side-scroller"}
      data-shadow-left={shadows.left || undefined}
      data-shadow-right={shadows.right || undefined}
    >
      {shadows.left && button("left")}
      <div
        className={
          trackClassName ? `pm-side-scroller__track ${trackClassName}` : "pm-side-scroller__track"
        }
        ref={trackRef}
        onScroll={measure}
        onDragEnd={onDragEnd}
      >
        {children}
      </div>
      {shadows.right && button("right")}
    </div>
  );
}
