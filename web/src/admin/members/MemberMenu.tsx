// "More for {name}": a small menu beside its button, closed by Escape or Tab, a press outside or
// a window resize.
import { useCallback, useLayoutEffect, useMemo, useRef, type RefObject } from "react";
import { createPortal } from "react-dom";
import { MENU_ITEMS, menuKeyDown, usePopoutDocument } from "../../ui";
import { placementStyle, useOutsidePress, usePopupPlacement } from "../../ui/popup";
import type { MemberCommand, MenuEntry } from "./members";

export const MENU_WIDTH = 210;
const MENU_Z = 1000;

export interface MemberMenuProps {
  name: string;
  anchor: RefObject<HTMLElement | null>;
  entries: readonly MenuEntry[];
  onPick(command: MemberCommand): void;
  /** `refocus` puts focus back on the button. */
  onClose(refocus: boolean): void;
}

export function MemberMenu({ name, anchor, entries, onPick, onClose }: MemberMenuProps) {
  const { doc, win } = usePopoutDocument();
  const menu = useRef<HTMLDivElement>(null);
  const place = usePopupPlacement(anchor, true, {
    maxHeight: 320,
    flipBelow: 240,
    minWidth: MENU_WIDTH,
    margin: 8,
  });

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

  // Right edges line up with the button, so the menu opens beside it.
  const style = placementStyle(place, MENU_Z);
  const box = anchor.current?.getBoundingClientRect();
  const left = box ? Math.max(8, box.right - MENU_WIDTH) : undefined;

  return createPortal(
    <div
      ref={menu}
      role="menu"
      aria-label={`More for ${name}`}
      className="pm-admin-menu"
      data-own-escape=""
      style={{ ...style, width: MENU_WIDTH, ...(place && left !== undefined ? { left } : {}) }}
      onKeyDown={(e) => menuKeyDown(e, () => onClose(true), { tab: "close" })}
    >
      {entries.map((entry) => (
        <button
          key={entry.command}
          type="button"
          role="menuitem"
          tabIndex={-1}
          className="pm-admin-menu__item"
          data-danger={entry.command === "remove" || undefined}
          onClick={() => onPick(entry.command)}
        >
          {entry.label}
        </button>
      ))}
    </div>,
    doc.body,
  );
}
