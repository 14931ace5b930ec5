// The keys of Activity's lists: j/k (or the arrows) move, Enter or o opens, e toggles read or
// done, s toggles saved. They stay out of the way of typing, dialogs, menus and search.
import { useEffect, useRef, useState } from "react";
import { flushSync } from "react-dom";

export type ListAction = "next" | "prev" | "open" | "toggle" | "save";

interface KeyLike {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  target: EventTarget | null;
}

const TYPING = 'input, textarea, select, [contenteditable=""], [contenteditable="true"]';
const OVERLAY = '[role="dialog"], [role="menu"], [role="listbox"], .pm-select-menu, .pm-date-pop';

export function listKeyAction(event: KeyLike, doc: Document): ListAction | null {
  if (event.ctrlKey || event.metaKey || event.altKey) return null;
  const target = event.target as Element | null;
  if (target && typeof target.closest === "function") {
    if (target.closest(TYPING) || target.closest(OVERLAY)) return null;
  }
  // A modal, a menu or the search open anywhere takes the keys.
  if (doc.querySelector(OVERLAY)) return null;
  switch (event.key) {
    case "j":
    case "ArrowDown":
      return "next";
    case "k":
    case "ArrowUp":
      return "prev";
    case "Enter":
    case "o":
      return "open";
    case "e":
      return "toggle";
    case "s":
      return "save";
    default:
      return null;
  }
}

/** The selection after a move; from nothing, either key selects the first row. */
export function moveSelection(at: number, action: "next" | "prev", length: number): number {
  if (length === 0) return -1;
  if (at < 0 || at >= length) return 0;
  return action === "next" ? Math.min(at + 1, length - 1) : Math.max(at - 1, 0);
}

export interface ListKeyHandlers {
  count: number;
  selected: number;
  select(index: number): void;
  act(action: "open" | "toggle" | "save", index: number): void;
}

/** Listens on the document while the list is shown. */
export function useListKeys(handlers: ListKeyHandlers): void {
  const latest = useRef(handlers);
  useEffect(() => {
    latest.current = handlers;
  });
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented) return;
      const action = listKeyAction(event, document);
      if (!action) return;
      const h = latest.current;
      // Enter on a focused button is the button's own.
      const onButton = (event.target as Element | null)?.closest?.("button, a[href]");
      if (action === "open" && event.key === "Enter" && onButton) return;
      if (action === "next" || action === "prev") {
        event.preventDefault();
        h.select(moveSelection(h.selected, action, h.count));
        return;
      }
      if (h.selected < 0 || h.selected >= h.count) return;
      event.preventDefault();
      h.act(action, h.selected);
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, []);
}

/** Keeps the selected row in view. */
export function scrollSelected(list: HTMLElement | null, index: number): void {
  const row = list?.querySelector<HTMLElement>(`[data-row-index="${index}"]`);
  row?.scrollIntoView?.({ block: "nearest" });
}

/** The selection of a list of rows, moved and acted on by the keys. */
export function useRowKeys<T>(
  rows: readonly T[],
  act: (action: "open" | "toggle" | "save", row: T) => void,
) {
  const [selected, setSelected] = useState(-1);
  const listRef = useRef<HTMLUListElement>(null);
  useListKeys({
    count: rows.length,
    selected,
    select: (index) => {
      // Rendered at once: a list that mounts rows near its view mounts the selected one.
      flushSync(() => setSelected(index));
      scrollSelected(listRef.current, index);
    },
    act: (action, index) => {
      const row = rows[index];
      if (row !== undefined) act(action, row);
    },
  });
  return { selected, setSelected, listRef };
}
