// The header's menus: a 280 px list under its button that focuses its first item on opening,
// moves with Up and Down (Home, End), closes on a pick, Escape or a press outside it, and
// hands focus back to its button when closed from the keyboard or by a pick.
import type { MouseEvent, ReactNode, RefObject } from "react";
import { useMenuFrame } from "../../shell/menu";
import { Icon, MENU_ITEMS, menuKeyDown, type IconName } from "../../ui";

export interface HeaderMenuProps {
  icon: IconName;
  /** The button's name and the menu's. */
  label: string;
  open: boolean;
  onToggle(): void;
  onClose(): void;
  trigger: RefObject<HTMLButtonElement | null>;
  menu: RefObject<HTMLDivElement | null>;
  children: ReactNode;
}

export function HeaderMenu({
  icon,
  label,
  open,
  onToggle,
  onClose,
  trigger,
  menu,
  children,
}: HeaderMenuProps) {
  useMenuFrame(open, menu, trigger, onClose);
  const close = () => {
    onClose();
    trigger.current?.focus();
  };
  // A pick closes the menu once the item has done its work; the button has the focus back
  // first, so a dialog the item opened returns it there.
  const onClick = (event: MouseEvent<HTMLDivElement>) => {
    if ((event.target as Element).closest(MENU_ITEMS)) close();
  };
  return (
    <span className="pm-chat__menu">
      <button
        ref={trigger}
        type="button"
        className="pm-iconbtn pm-iconbtn--md"
        aria-label={label}
        title={label}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={onToggle}
      >
        <Icon name={icon} size={16} />
      </button>
      {open && (
        <div
          ref={menu}
          className="pm-chat__menu-panel"
          role="menu"
          aria-label={label}
          onKeyDown={(e) => menuKeyDown(e, close, { tab: onClose })}
          onClick={onClick}
        >
          {children}
        </div>
      )}
    </span>
  );
}

export interface MenuItemProps {
  label: string;
  icon?: IconName;
  disabled?: boolean;
  onPick(): void;
}

export function MenuItem({ label, icon, disabled, onPick }: MenuItemProps) {
  return (
    <button
      type="button"
      role="menuitem"
      className="pm-chat__menu-item"
      disabled={disabled}
      onClick={onPick}
    >
      {icon && <Icon name={icon} size={14} />}
      <span>{label}</span>
    </button>
  );
}

export interface MenuRadioProps {
  label: string;
  checked: boolean;
  onPick(): void;
}

export function MenuRadio({ label, checked, onPick }: MenuRadioProps) {
  return (
    <button
      type="button"
      role="menuitemradio"
      aria-checked={checked}
      className="pm-chat__menu-item"
      onClick={onPick}
    >
      <span>{label}</span>
      {checked && <Icon name="check" size={14} className="pm-chat__menu-check" />}
    </button>
  );
}
