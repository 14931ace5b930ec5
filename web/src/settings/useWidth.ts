import { useEffect, useState, type RefObject } from "react";

/** An element's width, followed as it changes; `initial` until first measured. */
export function useWidth<T>(
  ref: RefObject<HTMLElement | null>,
  initial: () => number | T,
): number | T {
  const [width, setWidth] = useState<number | T>(initial);
  useEffect(() => {
    const el = ref.current;
    if (!el || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => setWidth(el.getBoundingClientRect().width));
    observer.observe(el);
    return () => observer.disconnect();
  }, [ref]);
  return width;
}
