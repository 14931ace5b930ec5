// Small hooks of the flow: a repeating read and the frame's width.
import { useEffect, useRef, useState, type RefObject } from "react";

/**
 * Calls `tick` every `ms` while `active`; a tick still waiting for its answer is not started
 * again. Stops when inactive or unmounted.
 */
export function useEvery(ms: number, active: boolean, tick: () => Promise<void>): void {
  const latest = useRef(tick);
  useEffect(() => {
    latest.current = tick;
  });
  useEffect(() => {
    if (!active) return;
    let running = false;
    const timer = setInterval(() => {
      if (running) return;
      running = true;
      latest.current().finally(() => {
        running = false;
      });
    }, ms);
    return () => clearInterval(timer);
  }, [ms, active]);
}

/** Assumed until measured. */
const ASSUMED_WIDTH = 1200;

export function useWidth(ref: RefObject<HTMLElement | null>): number {
  const [width, setWidth] = useState(ASSUMED_WIDTH);
  useEffect(() => {
    const el = ref.current;
    if (!el || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver((entries) => {
      const w = entries[0]?.contentRect.width;
      if (w) setWidth(w);
    });
    observer.observe(el);
    return () => observer.disconnect();
  }, [ref]);
  return width;
}
