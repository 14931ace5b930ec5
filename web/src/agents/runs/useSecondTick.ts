// A once-a-second clock for a card, running only while the card is live and on screen.
import { useEffect, useState, type RefObject } from "react";

/** True while the element is on screen; always true where there is no observer to ask. */
export function useOnScreen(ref: RefObject<Element | null>, watching: boolean): boolean {
  const [shown, setShown] = useState(true);
  useEffect(() => {
    const el = ref.current;
    if (!watching || !el || typeof IntersectionObserver === "undefined") return;
    const observer = new IntersectionObserver((entries) => {
      const last = entries.at(-1);
      if (last) setShown(last.isIntersecting);
    });
    observer.observe(el);
    return () => observer.disconnect();
  }, [ref, watching]);
  return shown;
}

/**
 * The time now, moved every second while `live` and the element is on screen; a card that
 * scrolls away or stops being live stops ticking (and reads the clock again when it's back).
 */
export function useSecondTick(ref: RefObject<Element | null>, live: boolean): number {
  const shown = useOnScreen(ref, live);
  const [now, setNow] = useState(() => Date.now());
  const ticking = live && shown;
  useEffect(() => {
    if (!ticking) return;
    setNow(Date.now());
    const timer = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(timer);
  }, [ticking]);
  return now;
}
