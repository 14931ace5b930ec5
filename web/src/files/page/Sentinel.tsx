import { useEffect, useRef, type RefObject } from "react";

export interface SentinelProps {
  /** The scrolling element the list is in. */
  root: RefObject<HTMLElement | null>;
  /** How close to view, in pixels, counts as near. */
  margin: number;
  onNear: () => void;
  /**
   * A new value looks again: an observer only speaks on a change, and a sentinel still in view
   * after a short page must ask for the next one.
   */
  armKey?: unknown;
}

/** An empty line after a list that asks for more when it comes within `margin` of view. */
export function Sentinel({ root, margin, onNear, armKey }: SentinelProps) {
  const el = useRef<HTMLDivElement>(null);
  const latest = useRef(onNear);
  useEffect(() => {
    latest.current = onNear;
  });
  useEffect(() => {
    const target = el.current;
    if (!target || typeof IntersectionObserver === "undefined") return;
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((e) => e.isIntersecting)) latest.current();
      },
      { root: root.current, rootMargin: `${margin}px 0px` },
    );
    observer.observe(target);
    return () => observer.disconnect();
  }, [root, margin, armKey]);
  return <div ref={el} className="pm-library-sentinel" aria-hidden="true" />;
}
