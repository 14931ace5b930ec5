// The composer's small menus ("Add a file or a poll", "More"): arrows move, Escape and Tab close.
import { useLayoutEffect, useRef, type KeyboardEvent, type ReactNode } from "react";
import { Icon, type IconName } from "../ui";

export interface MenuItem {
  key: string;
  label: string;
  icon?: IconName;
  title?: string;
  disabled?: boolean;
  onSelect: () => void;
}

const ITEM = '[role="menuitem"]:not([disabled])';

export function ComposerMenu({
  label,
  items,
  onClose,
  footer,
}: {
  label: string;
  items: readonly MenuItem[];
  onClose: (refocus: boolean) => void;
  footer?: ReactNode;
}) {
  const ref = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    ref.current?.querySelector<HTMLElement>(ITEM)?.focus();
  }, []);
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key === "Escape" || event.key === "Tab") {
      event.preventDefault();
      event.stopPropagation();
      onClose(event.key === "Escape");
      return;
    }
    const step = event.key === "ArrowDown" ? 1 : event.key === "ArrowUp" ? -1 : 0;
    if (!step) return;
    event.preventDefault();
    const all = [...event.currentTarget.querySelectorAll<HTMLElement>(ITEM)];
    if (!all.length) return;
    const at = all.indexOf(event.currentTarget.ownerDocument.activeElement as HTMLElement);
    all[(at + step + all.length) % all.length]!.focus();
  };
  return (
    <div
      ref={ref}
      className="pm-composer__menu"
      role="menu"
      aria-label={label}
      onKeyDown={onKeyDown}
    >
      {items.map((item) => (
        <button
          key={item.key}
          type="button"
          role="menuitem"
          tabIndex={-1}
          className="pm-composer__menu-item"
          title={item.title}
          disabled={item.disabled}
          onClick={() => {
            onClose(false);
            item.onSelect();
          }}
        >
          {item.icon && <Icon name={item.icon} size={14} />}
          <span>{item.label}</span>
        </button>
      ))}
      {footer}
    </div>
  );
}
