// A column's options: a menu under its button, right-aligned with it, kept in a portal so the
// board's scrolling box doesn't clip it.
import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { Icon, menuKeyDown, MENU_ITEMS, usePopoutDocument } from "../../ui";
import type { ColumnOption } from "./board";

export interface ColumnMenuProps {
  name: string;
  options: readonly ColumnOption[];
  onChoose(id: ColumnOption["id"]): void;
}

export function ColumnMenu({ name, options, onChoose }: ColumnMenuProps) {
  const { doc, win } = usePopoutDocument();
  const [place, setPlace] = useState<{ top: number; right: number } | null>(null);
  const button = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);

  const show = () => {
    const box = button.current!.getBoundingClientRect();
    setPlace({ top: box.bottom + 4, right: win.innerWidth - box.right });
  };
  const close = (refocus: boolean) => {
    setPlace(null);
    if (refocus) button.current?.focus();
  };

  useLayoutEffect(() => {
    if (place) menu.current?.querySelector<HTMLElement>(MENU_ITEMS)?.focus();
  }, [place]);

  useEffect(() => {
    if (!place) return;
    const shut = () => setPlace(null);
    const press = (event: Event) => {
      const target = event.target as Node;
      if (menu.current?.contains(target) || button.current?.contains(target)) return;
      shut();
    };
    doc.addEventListener("pointerdown", press, true);
    win.addEventListener("resize", shut);
    doc.addEventListener("scroll", shut, true);
    return () => {
      doc.removeEventListener("pointerdown", press, true);
      win.removeEventListener("resize", shut);
      doc.removeEventListener("scroll", shut, true);
    };
  }, [place, doc, win]);

  return (
    <>
      <button
        ref={button}
        type="button"
        className="pm-iconbtn pm-iconbtn--sm"
        aria-label={`Options for ${name}`}
        title="Options"
        aria-haspopup="menu"
        aria-expanded={!!place}
        onClick={() => (place ? close(false) : show())}
        onKeyDown={(e) => {
          if (!place && (e.key === "ArrowDown" || e.key === "ArrowUp")) {
            e.preventDefault();
            show();
          }
        }}
      >
        <Icon name="ellipsis" size={14} />
      </button>
      {place &&
        createPortal(
          <div
            ref={menu}
            role="menu"
            data-own-escape=""
            aria-label={`Options for ${name}`}
            className="pm-board__menu"
            style={{ position: "fixed", top: place.top, right: place.right }}
            onKeyDown={(e) => menuKeyDown(e, () => close(true), { tab: "close" })}
          >
            {options.map((option) => (
              <button
                key={option.id}
                type="button"
                role="menuitem"
                className="pm-board__menu-item"
                disabled={option.disabled}
                onClick={() => {
                  close(true);
                  onChoose(option.id);
                }}
              >
                <span>{option.label}</span>
                {option.hint && <span className="pm-board__menu-hint">{option.hint}</span>}
              </button>
            ))}
          </div>,
          doc.body,
        )}
    </>
  );
}
