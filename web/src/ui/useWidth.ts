import { useLayoutEffect, useState, type RefObject } from "react";

/**
 * An element's width, followed as it changes; `initial` until first measured. It is measured
 * before the first paint, so a layout chosen by width never shows its other form for a frame.
 * A width of 0 (the element hidden for a moment) keeps the last one, so layouts don't flip to
 * narrow.
 */
export function useWidth<T>(
  ref: RefObject<HTMLElement | null>,
  initial: () => number | T,
): number | T {
  const [width, setWidth] = useState<number | T>(initial);
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const measure = () => {
      const width = el.getBoundingClientRect().width;
      if (width > 0) setWidth(width);
    };
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, [ref]);
  return width;
}
