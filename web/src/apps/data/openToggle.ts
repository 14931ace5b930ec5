// A row, card or day entry opens its record on a click or Enter; again on the open one closes it.
import type { KeyboardEvent } from "react";

export function openToggle(id: string, openId: string | null, onOpen: (id: string | null) => void) {
  const toggle = () => onOpen(id === openId ? null : id);
  return {
    "aria-selected": id === openId,
    tabIndex: 0,
    onClick: toggle,
    onKeyDown: (e: KeyboardEvent) => {
      if (e.key !== "Enter") return;
      e.preventDefault();
      toggle();
    },
  };
}
