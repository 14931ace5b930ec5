import {
  useEffect,
  useId,
  useMemo,
  useRef,
  useState,
  type KeyboardEvent as ReactKeyboardEvent,
} from "react";
import { createPortal } from "react-dom";
import { Icon } from "./icons/Icon";
import { MenuOption } from "./MenuOption";
import { isPrintableKey, placementStyle, usePopupPlacement, usePopupState } from "./popup";
import { usePopoutDocument } from "./popout";
import {
  firstEnabled,
  moveActive,
  normaliseOptions,
  optionFinder,
  type SelectOptionInput,
} from "./selectLogic";

export interface SearchSelectProps {
  options: readonly SelectOptionInput[];
  value?: string;
  onChange?: (event: { target: { value: string } }) => void;
  /** Shown in the search box, and on the button when nothing is chosen. */
  placeholder?: string;
  /** Shown in the menu when there are no options at all. */
  emptyLabel?: string;
  disabled?: boolean;
  invalid?: boolean;
  id?: string;
  className?: string;
  "aria-label"?: string;
  "aria-labelledby"?: string;
  /**
   * For lists of thousands: the menu draws at most this many matches, and asks for more typing
   * to reach the rest.
   */
  limit?: number;
}

export function SearchSelect({
  options: rawOptions,
  value,
  onChange,
  placeholder = "Search",
  emptyLabel,
  disabled,
  invalid,
  id,
  className,
  limit = Infinity,
  ...aria
}: SearchSelectProps) {
  const all = useMemo(() => normaliseOptions(rawOptions), [rawOptions]);
  const { doc } = usePopoutDocument();
  const [query, setQuery] = useState("");
  const [active, setActive] = useState(-1);
  const buttonRef = useRef<HTMLButtonElement>(null);
  const { open, setOpen, popRef: menuRef, close } = usePopupState(buttonRef);
  const inputRef = useRef<HTMLInputElement>(null);
  const listId = useId();
  const place = usePopupPlacement(buttonRef, open, { maxHeight: 320, flipBelow: 160 }, menuRef);

  const find = useMemo(() => optionFinder(all), [all]);
  const matching = useMemo(() => find(query), [find, query]);
  const shown = useMemo(() => matching.slice(0, limit), [matching, limit]);
  const chosen = all.find((o) => o.value === value);

  // The menu stays hidden until it is placed, and a hidden field can't take the focus.
  const placed = place !== null;
  useEffect(() => {
    if (open && placed) inputRef.current?.focus();
  }, [open, placed]);

  const openWith = (q: string) => {
    setQuery(q);
    const list = find(q).slice(0, limit);
    const current = list.findIndex((o) => o.value === value);
    setActive(current >= 0 && !list[current]!.disabled ? current : firstEnabled(list));
    setOpen(true);
  };

  const choose = (index: number) => {
    const o = shown[index];
    if (!o || o.disabled) return;
    close(true);
    if (o.value !== value) onChange?.({ target: { value: o.value } });
  };

  const onButtonKey = (e: ReactKeyboardEvent) => {
    if (disabled) return;
    if (e.key === "ArrowDown" || e.key === "ArrowUp" || e.key === "Enter" || e.key === " ") {
      e.preventDefault();
      openWith("");
    } else if (isPrintableKey(e)) {
      e.preventDefault();
      openWith(e.key);
    }
  };

  const onInputKey = (e: ReactKeyboardEvent) => {
    // Home and End keep their meaning in the text unless Ctrl is held.
    const caretKey = (e.key === "Home" || e.key === "End") && !e.ctrlKey;
    const moved = caretKey ? null : moveActive(shown, active, e.key);
    if (moved !== null) {
      e.preventDefault();
      setActive(moved);
      return;
    }
    switch (e.key) {
      case "Enter":
        e.preventDefault();
        choose(active);
        break;
      case "Escape":
        e.preventDefault();
        e.stopPropagation();
        close(true);
        break;
      case "Tab":
        close(false);
        break;
    }
  };

  const optionId = (i: number) => `${listId}-o${i}`;

  return (
    <>
      <button
        ref={buttonRef}
        id={id}
        type="button"
        className={`pm-select pm-search-select${className ? ` ${className}` : ""}`}
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-invalid={invalid || undefined}
        disabled={disabled}
        data-placeholder={chosen ? undefined : true}
        onClick={() => (open ? close(false) : openWith(""))}
        onKeyDown={onButtonKey}
        {...aria}
      >
        <span className="pm-select__value">{chosen?.label ?? placeholder}</span>
        <Icon name="chevrons-up-down" size={14} className="pm-select__chevron" />
      </button>
      {open &&
        createPortal(
          <div
            ref={menuRef}
            className="pm-select-menu pm-select-menu--search"
            data-upward={place?.upward || undefined}
            style={placementStyle(place, 1000)}
          >
            <div className="pm-select-menu__search">
              <Icon name="search" size={14} />
              <input
                ref={inputRef}
                type="text"
                value={query}
                placeholder={placeholder}
                aria-label={placeholder}
                role="combobox"
                aria-expanded
                aria-controls={listId}
                aria-activedescendant={active >= 0 ? optionId(active) : undefined}
                onChange={(e) => {
                  const q = e.target.value;
                  setQuery(q);
                  setActive(firstEnabled(find(q).slice(0, limit)));
                }}
                onKeyDown={onInputKey}
              />
            </div>
            <div id={listId} role="listbox" className="pm-select-menu__list">
              {shown.map((o, i) => (
                <MenuOption
                  key={o.value}
                  id={optionId(i)}
                  index={i}
                  option={o}
                  selected={o.value === value}
                  active={i === active}
                  onActivate={setActive}
                  onChoose={choose}
                />
              ))}
              {matching.length > shown.length && (
                <div className="pm-select-menu__empty" role="status">
                  {(matching.length - shown.length).toLocaleString("en")} more: type to narrow.
                </div>
              )}
              {shown.length === 0 && (
                <div className="pm-select-menu__empty" role="status">
                  {all.length === 0 && emptyLabel ? emptyLabel : `Nothing matches “${query}”.`}
                </div>
              )}
            </div>
          </div>,
          doc.body,
        )}
    </>
  );
}
