import {
  useCallback,
  useEffect,
  useId,
  useMemo,
  useRef,
  useState,
  type KeyboardEvent,
} from "react";
import { createPortal } from "react-dom";
import {
  commitTimeText,
  defaultLocale,
  formatTimeValue,
  openingTimeIndex,
  parseTime,
  timeSteps,
} from "../../lib/dates";
import { placementStyle, useOutsidePress, usePopupPlacement } from "../popup";
import { usePopoutDocument } from "../popout";
import { DATE_POP_Z } from "./DayPicker";
import { useTypedField } from "./useTypedField";

export interface TimePickerProps {
  /** "HH:MM", or null/empty for none. */
  value: string | null;
  onChange: (time: string | null) => void;
  min?: string | null;
  max?: string | null;
  /** Minutes between the listed times; default 15. */
  step?: number;
  label?: string;
  placeholder?: string;
  onInvalid?: (error: string | null) => void;
  disabled?: boolean;
  locale?: string;
  id?: string;
}

export function TimePicker({
  value,
  onChange,
  min,
  max,
  step = 15,
  label = "Time",
  placeholder = "Time",
  onInvalid,
  disabled,
  locale = defaultLocale(),
  id,
}: TimePickerProps) {
  const { doc } = usePopoutDocument();
  const steps = useMemo(() => timeSteps(step, min, max), [step, min, max]);
  const {
    draft,
    setDraft,
    error,
    commit,
    take: apply,
    discard,
  } = useTypedField((text) => commitTimeText(text, min, max, locale), onChange, onInvalid);
  const [open, setOpen] = useState(false);
  const [active, setActive] = useState(-1);
  const inputRef = useRef<HTMLInputElement>(null);
  const listRef = useRef<HTMLDivElement>(null);
  const listId = useId();
  const place = usePopupPlacement(inputRef, open, {
    maxHeight: 248,
    flipBelow: 248,
    minWidth: 132,
    minHeight: 120,
  });

  const take = (time: string) => {
    setOpen(false);
    apply(time);
  };

  const close = useCallback(() => setOpen(false), []);
  const refs = useMemo(() => [inputRef, listRef], []);
  useOutsidePress(refs, open, close);

  const openList = () => {
    setActive(openingTimeIndex(steps, value));
    setOpen(true);
  };

  // Scroll the highlighted time to the middle of the list.
  useEffect(() => {
    if (!open || active < 0) return;
    const list = listRef.current;
    const el = list?.querySelector<HTMLElement>(`[data-index="${active}"]`);
    if (list && el) list.scrollTop = el.offsetTop - list.clientHeight / 2 + el.offsetHeight / 2;
  }, [open, active]);

  const move = (delta: number) => {
    if (!open) {
      openList();
      return;
    }
    setActive((a) => Math.max(0, Math.min(steps.length - 1, (a < 0 ? 0 : a) + delta)));
  };

  const onKey = (e: KeyboardEvent<HTMLInputElement>) => {
    const perHour = Math.max(1, Math.round(60 / step));
    switch (e.key) {
      case "ArrowDown":
        e.preventDefault();
        move(1);
        break;
      case "ArrowUp":
        e.preventDefault();
        move(-1);
        break;
      case "PageDown":
        e.preventDefault();
        move(perHour);
        break;
      case "PageUp":
        e.preventDefault();
        move(-perHour);
        break;
      case "Enter":
        e.preventDefault();
        if (draft !== null) commit();
        else if (open && steps[active]) take(steps[active]);
        setOpen(false);
        break;
      case "Escape":
        if (open || draft !== null) {
          e.preventDefault();
          e.stopPropagation();
          setOpen(false);
          discard();
        }
        break;
      case "Tab":
        setOpen(false);
        commit();
        break;
    }
  };

  return (
    <div className="pm-timepicker" data-invalid={error ? true : undefined}>
      <input
        ref={inputRef}
        id={id}
        type="text"
        className="pm-input pm-timepicker__input"
        value={draft ?? (value ? formatTimeValue(value, locale) : "")}
        placeholder={placeholder}
        aria-label={label}
        aria-invalid={error ? true : undefined}
        role="combobox"
        aria-expanded={open}
        aria-controls={open ? listId : undefined}
        aria-activedescendant={open && active >= 0 ? `${listId}-${active}` : undefined}
        disabled={disabled}
        onClick={() => !open && openList()}
        onChange={(e) => {
          setDraft(e.target.value);
          const typed = parseTime(e.target.value);
          if (typed) setActive(openingTimeIndex(steps, typed));
        }}
        onKeyDown={onKey}
        onBlur={(e) => {
          if (!listRef.current?.contains(e.relatedTarget as Node | null)) {
            setOpen(false);
            commit();
          }
        }}
      />
      {open &&
        createPortal(
          <div
            ref={listRef}
            id={listId}
            role="listbox"
            aria-label={label}
            className="pm-date-pop pm-time-list"
            style={placementStyle(place, DATE_POP_Z)}
          >
            {steps.map((t, i) => (
              <div
                key={t}
                id={`${listId}-${i}`}
                data-index={i}
                role="option"
                aria-selected={t === value}
                data-active={i === active || undefined}
                className="pm-time-list__option"
                onPointerDown={(e) => e.preventDefault()}
                onClick={() => take(t)}
              >
                {formatTimeValue(t, locale)}
              </div>
            ))}
          </div>,
          doc.body,
        )}
    </div>
  );
}
