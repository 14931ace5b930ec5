// The call's two levels written as CSS custom properties on every animation frame while the
// call is live, so nothing re-renders for them.
import { useEffect, type RefObject } from "react";
import type { CallSession } from "./session";

export function useLevels(
  ref: RefObject<HTMLElement | null>,
  session: CallSession | null,
  live: boolean,
  combined = false,
): void {
  useEffect(() => {
    const el = ref.current;
    if (!live || !session || !el || typeof requestAnimationFrame !== "function") return;
    let frame = 0;
    const draw = () => {
      const { caller, agent } = session.levels();
      if (combined) el.style.setProperty("--call-agent", Math.max(caller, agent).toFixed(3));
      else {
        el.style.setProperty("--call-agent", agent.toFixed(3));
        el.style.setProperty("--call-caller", caller.toFixed(3));
      }
      frame = requestAnimationFrame(draw);
    };
    frame = requestAnimationFrame(draw);
    return () => cancelAnimationFrame(frame);
  }, [ref, session, live, combined]);
}
