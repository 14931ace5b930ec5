// "More for this memory": a menu under its button (above when it doesn't fit), closed by
// Escape or Tab, a press outside or a window resize.
import { useCallback, useLayoutEffect, useMemo, useRef, useState, type RefObject } from "react";
import { createPortal } from "react-dom";
import { MENU_ITEMS, menuKeyDown, usePopoutDocument } from "../../../ui";
import { placementStyle, useOutsidePress } from "../../../ui/popup";
import { placePopup, type Placement } from "../../../ui/placement";
import type { MenuCommand, MenuEntry } from "./phrases";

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
    if (placed) menu.current?.querySelector<HTMLElement>(MENU_ITEMS)?.focus();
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
      onKeyDown={(e) => menuKeyDown(e, () => onClose(true), { tab: "close" })}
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
