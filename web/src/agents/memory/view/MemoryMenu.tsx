// "More for this memory": a menu under its button (above when it doesn't fit), closed by
// Escape or Tab, a press outside or a window resize.
import {
  useCallback,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type KeyboardEvent,
  type RefObject,
} from "react";
import { createPortal } from "react-dom";
import { usePopoutDocument } from "../../../ui";
import { placementStyle, useOutsidePress } from "../../../ui/popup";
import { placePopup, type Placement } from "../../../ui/placement";
import type { MenuCommand, MenuEntry } from "./phrases";

const ITEM = '[role="menuitem"]';
const MENU_WIDTH = 280;
const MENU_Z = 1000;

export interface MemoryMenuProps {
  anchor: RefObject<HTMLElement | null>;
  entries: readonly MenuEntry[];
  /** Closing the menu is the picker's: it knows where focus goes next. */
  onPick(command: MenuCommand): void;
  /** `refocus` puts focus back on the button. */
  onClose(refocus: boolean): void;
}

/** Arrows move and wrap, Home and End jump; Escape closes and gives focus back, Tab closes. */
export function memoryMenuKeys(
  event: KeyboardEvent<HTMLElement>,
  close: (refocus: boolean) => void,
) {
  if (event.key === "Escape" || event.key === "Tab") {
    event.preventDefault();
    // The drawer around a list must not close with the menu.
    event.stopPropagation();
    close(true);
    return;
  }
  const items = [...event.currentTarget.querySelectorAll<HTMLElement>(ITEM)];
  if (!items.length) return;
  const at = items.indexOf(event.currentTarget.ownerDocument.activeElement as HTMLElement);
  let next: number | null = null;
  if (event.key === "ArrowDown") next = (at + 1) % items.length;
  else if (event.key === "ArrowUp") next = at <= 0 ? items.length - 1 : at - 1;
  else if (event.key === "Home") next = 0;
  else if (event.key === "End") next = items.length - 1;
  if (next === null) return;
  event.preventDefault();
  items[next]!.focus();
}

export function MemoryMenu({ anchor, entries, onPick, onClose }: MemoryMenuProps) {
  const { doc, win } = usePopoutDocument();
  const menu = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState<Placement | null>(null);

  useLayoutEffect(() => {
    const button = anchor.current;
    const el = menu.current;
    if (!button || !el) return;
    const box = button.getBoundingClientRect();
    // Opens upwards only when the menu itself doesn't fit below.
    const height = el.scrollHeight;
    setPlace(
      placePopup(
        { top: box.top, bottom: box.bottom, left: box.right - MENU_WIDTH, width: MENU_WIDTH },
        {
          viewWidth: win.innerWidth,
          viewHeight: win.innerHeight,
          maxHeight: Math.max(height, 120),
          flipBelow: height,
          margin: 8,
        },
      ),
    );
  }, [anchor, win]);

  // Hidden until placed, and a hidden item can't take focus.
  const placed = place !== null;
  useLayoutEffect(() => {
    if (placed) menu.current?.querySelector<HTMLElement>(ITEM)?.focus();
  }, [placed]);

  useLayoutEffect(() => {
    const onResize = () => onClose(false);
    win.addEventListener("resize", onResize);
    return () => win.removeEventListener("resize", onResize);
  }, [win, onClose]);

  const refs = useMemo(() => [anchor, menu], [anchor]);
  const outside = useCallback(() => onClose(false), [onClose]);
  useOutsidePress(refs, true, outside);

  return createPortal(
    <div
      ref={menu}
      role="menu"
      aria-label="More for this memory"
      className="pm-memmenu"
      data-own-escape=""
      style={placementStyle(place, MENU_Z)}
      onKeyDown={(e) => memoryMenuKeys(e, onClose)}
    >
      {entries.map((entry) => (
        <button
          key={entry.command}
          type="button"
          role="menuitem"
          tabIndex={-1}
          className="pm-memmenu__item"
          onClick={() => onPick(entry.command)}
        >
          <span className="pm-memmenu__label">{entry.label}</span>
          {entry.detail && <span className="pm-memmenu__detail">{entry.detail}</span>}
        </button>
      ))}
    </div>,
    doc.body,
  );
}
