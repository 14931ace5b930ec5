import { useEffect, useState, type RefObject } from "react";

/**
 * An element's width, followed as it changes; `initial` until first measured. A width of 0
 * (the element hidden for a moment) keeps the last one, so layouts don't flip to narrow.
 */
export function useWidth<T>(
  ref: RefObject<HTMLElement | null>,
  initial: () => number | T,
): number | T {
  const [width, setWidth] = useState<number | T>(initial);
  useEffect(() => {
    const el = ref.current;
    if (!el || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => {
      const width = el.getBoundingClientRect().width;
      if (width > 0) setWidth(width);
    });
    observer.observe(el);
    return () => observer.disconnect();
  }, [ref]);
  return width;
}
