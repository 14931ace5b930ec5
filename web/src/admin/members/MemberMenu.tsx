// "More for {name}": a menu 210 px wide beside its button (right edges together, above when it
// doesn't fit below), closed by Escape or Tab, a press outside or a window resize.
import { useCallback, useLayoutEffect, useMemo, useRef, useState, type RefObject } from "react";
import { createPortal } from "react-dom";
import { MENU_ITEMS, menuKeyDown, usePopoutDocument } from "../../ui";
import { placementStyle, useOutsidePress } from "../../ui/popup";
import { placePopup, type Placement } from "../../ui/placement";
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
  const [place, setPlace] = useState<Placement | null>(null);

  useLayoutEffect(() => {
    const box = anchor.current?.getBoundingClientRect();
    const height = menu.current?.scrollHeight ?? 0;
    if (!box) return;
    const at = {
      top: box.top,
      bottom: box.bottom,
      left: box.right - MENU_WIDTH,
      width: MENU_WIDTH,
    };
    const view = { viewWidth: win.innerWidth, viewHeight: win.innerHeight };
    setPlace(placePopup(at, { ...view, maxHeight: Math.max(height, 120), flipBelow: height }));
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
  useOutsidePress(
    refs,
    true,
    useCallback(() => onClose(false), [onClose]),
  );

  return createPortal(
    <div
      ref={menu}
      role="menu"
      aria-label={`More for ${name}`}
      className="pm-wsadmin-menu"
      data-own-escape=""
      style={placementStyle(place, MENU_Z)}
      onKeyDown={(e) => menuKeyDown(e, () => onClose(true), { tab: "close" })}
    >
      {entries.map(({ command, label }) => (
        <button
          key={command}
          type="button"
          role="menuitem"
          tabIndex={-1}
          className="pm-wsadmin-menu__item"
          data-danger={command === "remove" || undefined}
          onClick={() => onPick(command)}
        >
          {label}
        </button>
      ))}
    </div>,
    doc.body,
  );
}
