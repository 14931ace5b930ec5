// Open and close a control's pop-over. It listens in the document the window is drawn in, so a
// pop-over in the pop-out closes on presses and keys there.
import { useEffect, useRef, useState } from "react";
import { usePopoutDocument } from "../../ui";

/** A select's own menu: pressing in it, or Escape while it is open, belongs to the select. */
const SELECT_MENU = ".pm-select-menu, .pm-select__menu";

export function usePopover() {
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  const { doc, win } = usePopoutDocument();

  useEffect(() => {
    if (!open) return;
    const onDown = (event: Event) => {
      const target = event.target as Element | null;
      if (target && box.current?.contains(target)) return;
      if (typeof target?.closest === "function" && target.closest(SELECT_MENU)) return;
      setOpen(false);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || doc.querySelector(SELECT_MENU)) return;
      // Caught before anything else hears it: Escape here closes only the pop-over.
      event.preventDefault();
      event.stopPropagation();
      setOpen(false);
      box.current?.querySelector<HTMLElement>("[aria-haspopup]")?.focus();
    };
    doc.addEventListener("pointerdown", onDown, true);
    win.addEventListener("keydown", onKey, true);
    return () => {
      doc.removeEventListener("pointerdown", onDown, true);
      win.removeEventListener("keydown", onKey, true);
    };
  }, [open, doc, win]);

  return { open, setOpen, box };
}
