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
  TypeAhead,
  firstEnabled,
  lastEnabled,
  normaliseOptions,
  moveActive,
  type SelectOptionInput,
} from "./selectLogic";

export interface SelectProps {
  options: readonly SelectOptionInput[];
  value?: string;
  placeholder?: string;
  onChange?: (event: { target: { value: string } }) => void;
  multiple?: boolean;
  values?: readonly string[];
  onValuesChange?: (values: string[]) => void;
  disabled?: boolean;
  id?: string;
  className?: string;
  "aria-label"?: string;
  "aria-labelledby"?: string;
  "aria-invalid"?: boolean;
}

const SELECT_Z = 1000;

export function Select({
  options: rawOptions,
  value,
  placeholder,
  onChange,
  multiple,
  values = [],
  onValuesChange,
  disabled,
  id,
  className,
  ...aria
}: SelectProps) {
  const options = useMemo(() => normaliseOptions(rawOptions), [rawOptions]);
  const { doc } = usePopoutDocument();
  const [active, setActive] = useState(-1);
  const buttonRef = useRef<HTMLButtonElement>(null);
  const { open, setOpen, popRef: menuRef, close } = usePopupState(buttonRef);
  const typeAhead = useRef(new TypeAhead());
  const listId = useId();
  const place = usePopupPlacement(buttonRef, open, { maxHeight: 280, flipBelow: 160 }, menuRef);

  const selectedIndex = options.findIndex((o) => o.value === value);
  const label = multiple
    ? options
        .filter((o) => values.includes(o.value))
        .map((o) => o.label)
        .join(", ")
    : (options[selectedIndex]?.label ?? "");

  const openAt = (index: number) => {
    setActive(index);
    setOpen(true);
  };

  // The menu stays hidden until it is placed, and a hidden menu can't take the focus.
  const placed = place !== null;
  useEffect(() => {
    if (open && placed) menuRef.current?.focus();
  }, [open, placed, menuRef]);

  useEffect(() => {
    if (!open || active < 0) return;
    const el = menuRef.current?.querySelector(`[data-index="${active}"]`);
    (el as HTMLElement | null)?.scrollIntoView?.({ block: "nearest" });
  }, [open, active, menuRef]);

  const choose = (index: number) => {
    const o = options[index];
    if (!o || o.disabled) return;
    if (multiple) {
      const next = values.includes(o.value)
        ? values.filter((v) => v !== o.value)
        : [...values, o.value];
      onValuesChange?.(next);
      return;
    }
    close(true);
    if (o.value !== value) onChange?.({ target: { value: o.value } });
  };

  const onButtonKey = (e: ReactKeyboardEvent) => {
    if (disabled) return;
    const start = selectedIndex >= 0 ? selectedIndex : firstEnabled(options);
    if (e.key === "ArrowDown" || e.key === "Enter" || e.key === " ") {
      e.preventDefault();
      openAt(start);
    } else if (e.key === "ArrowUp") {
      e.preventDefault();
      openAt(lastEnabled(options));
    } else if (isPrintableKey(e)) {
      e.preventDefault();
      const found = typeAhead.current.find(e.key, Date.now(), options, selectedIndex);
      if (found < 0) return;
      if (multiple) openAt(found);
      else if (options[found]!.value !== value)
        onChange?.({ target: { value: options[found]!.value } });
    }
  };

  const onMenuKey = (e: ReactKeyboardEvent) => {
    const moved = moveActive(options, active, e.key);
    if (moved !== null) {
      e.preventDefault();
      setActive(moved);
      return;
    }
    switch (e.key) {
      case "Enter":
      case " ":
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
      default:
        if (isPrintableKey(e)) {
          const found = typeAhead.current.find(e.key, Date.now(), options, active);
          if (found >= 0) setActive(found);
        }
    }
  };

  const optionId = (i: number) => `${listId}-o${i}`;

  return (
    <>
      <button
        ref={buttonRef}
        id={id}
        type="button"
        className={`pm-select${className ? ` ${className}` : ""}`}
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-controls={open ? listId : undefined}
        disabled={disabled}
        data-placeholder={label ? undefined : true}
        onClick={() =>
          open ? close(false) : openAt(selectedIndex >= 0 ? selectedIndex : firstEnabled(options))
        }
        onKeyDown={onButtonKey}
        {...aria}
      >
        <span className="pm-select__value">{label || placeholder}</span>
        <Icon name="chevrons-up-down" size={14} className="pm-select__chevron" />
      </button>
      {open &&
        createPortal(
          <div
            ref={menuRef}
            id={listId}
            role="listbox"
            tabIndex={-1}
            aria-multiselectable={multiple || undefined}
            aria-activedescendant={active >= 0 ? optionId(active) : undefined}
            className="pm-select-menu"
            data-upward={place?.upward || undefined}
            style={placementStyle(place, SELECT_Z)}
            onKeyDown={onMenuKey}
          >
            {options.map((o, i) => (
              <MenuOption
                key={o.value}
                id={optionId(i)}
                index={i}
                option={o}
                selected={multiple ? values.includes(o.value) : i === selectedIndex}
                active={i === active}
                onActivate={setActive}
                onChoose={choose}
              />
            ))}
          </div>,
          doc.body,
        )}
    </>
  );
}
