// One header pop-over at a time: opening one closes the others; an outside press, Escape and a
// change of room close it too.
import { useCallback, useEffect, useId, useRef, useState, type RefObject } from "react";

const OPENED = "pm-room-popover";

export interface Popover {
  open: boolean;
  toggle(): void;
  close(returnFocus?: boolean): void;
  /** Wraps the button that opens the pop-over. */
  trigger: RefObject<HTMLSpanElement | null>;
  panel: RefObject<HTMLDivElement | null>;
}

export function usePopover(roomId: string): Popover {
  const id = useId();
  const [open, setOpen] = useState(false);
  const trigger = useRef<HTMLSpanElement>(null);
  const panel = useRef<HTMLDivElement>(null);

  const close = useCallback((returnFocus = false) => {
    setOpen(false);
    if (returnFocus) trigger.current?.querySelector("button")?.focus();
  }, []);
  const toggle = useCallback(() => {
    if (!open) window.dispatchEvent(new CustomEvent(OPENED, { detail: id }));
    setOpen(!open);
  }, [open, id]);

  // A dialog or pop-over opened for one room never stays over another.
  useEffect(() => () => setOpen(false), [roomId]);

  useEffect(() => {
    if (!open) return;
    const onOther = (event: Event) => {
      if ((event as CustomEvent<string>).detail !== id) setOpen(false);
    };
    const onDown = (event: PointerEvent) => {
      const t = event.target as Node;
      if (panel.current?.contains(t) || trigger.current?.contains(t)) return;
      setOpen(false);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.defaultPrevented) return;
      event.preventDefault();
      event.stopPropagation();
      close(true);
    };
    window.addEventListener(OPENED, onOther);
    document.addEventListener("pointerdown", onDown, true);
    window.addEventListener("keydown", onKey, true);
    return () => {
      window.removeEventListener(OPENED, onOther);
      document.removeEventListener("pointerdown", onDown, true);
      window.removeEventListener("keydown", onKey, true);
    };
  }, [open, id, close]);

  return { open, toggle, close, trigger, panel };
}
