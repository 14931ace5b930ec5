// A repeating read for the flow's steps.
import { useEffect, useRef } from "react";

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
