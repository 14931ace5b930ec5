// When the who card of a reaction bar opens and closes: a short wait on pointer hover, at once
// for keyboard focus, and closed by scrolling, resizing or Escape.
import { useCallback, useEffect, useRef, useState } from "react";
import { usePopoutDocument } from "../../ui";

export const OPEN_DELAY_MS = 260;
export const CLOSE_DELAY_MS = 90;

export interface HoverCard {
  /** The key of the open card, or null. */
  open: string | null;
  anchor: HTMLElement | null;
  enter: (key: string, el: HTMLElement) => void;
  leave: () => void;
  focus: (key: string, el: HTMLElement) => void;
  blur: () => void;
  /** Marks that the next focus comes from a pointer press, not the keyboard. */
  press: () => void;
}

export function useHoverCard(): HoverCard {
  const { win } = usePopoutDocument();
  const [shown, setShown] = useState<{ key: string; el: HTMLElement } | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const pressed = useRef(false);

  const clear = useCallback(() => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  }, []);
  const later = useCallback(
    (ms: number, fn: () => void) => {
      clear();
      timer.current = setTimeout(() => {
        timer.current = null;
        fn();
      }, ms);
    },
    [clear],
  );
  const close = useCallback(() => {
    clear();
    setShown(null);
  }, [clear]);

  useEffect(() => clear, [clear]);

  const isOpen = shown !== null;
  useEffect(() => {
    if (!isOpen) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") close();
    };
    win.addEventListener("scroll", close, true);
    win.addEventListener("resize", close);
    win.addEventListener("keydown", onKey);
    return () => {
      win.removeEventListener("scroll", close, true);
      win.removeEventListener("resize", close);
      win.removeEventListener("keydown", onKey);
    };
  }, [isOpen, win, close]);

  return {
    open: shown?.key ?? null,
    anchor: shown?.el ?? null,
    enter: (key, el) => {
      // Moving from one reaction to the next swaps the card without a second wait.
      if (shown) {
        clear();
        setShown({ key, el });
      } else later(OPEN_DELAY_MS, () => setShown({ key, el }));
    },
    leave: () => later(CLOSE_DELAY_MS, () => setShown(null)),
    focus: (key, el) => {
      if (pressed.current) {
        pressed.current = false;
        return;
      }
      clear();
      setShown({ key, el });
    },
    blur: () => {
      pressed.current = false;
      later(CLOSE_DELAY_MS, () => setShown(null));
    },
    press: () => {
      pressed.current = true;
    },
  };
}
