import { useMemo, useRef, useState, type KeyboardEvent } from "react";
import { createPortal } from "react-dom";
import {
  commitDayText,
  defaultLocale,
  firstDayOfWeek,
  parseDate,
  shortDayLabel,
  startOfDay,
} from "../../lib/dates";
import { Icon } from "../icons/Icon";
import { placementStyle, usePopupPlacement, usePopupState } from "../popup";
import { usePopoutDocument } from "../popout";
import { Calendar } from "./Calendar";
import { useTypedField } from "./useTypedField";

export interface DayPickerProps {
  value: Date | null;
  onChange: (day: Date | null) => void;
  min?: Date | null;
  max?: Date | null;
  label?: string;
  placeholder?: string;
  /** Receives the error text, or null when the field is valid again. */
  onInvalid?: (error: string | null) => void;
  disabled?: boolean;
  locale?: string;
  /** The clock; tests pass a fixed one. */
  now?: () => Date;
  id?: string;
}

export const DATE_POP_Z = 1000;

export function DayPicker({
  value,
  onChange,
  min,
  max,
  label = "Day",
  placeholder = "Pick a day",
  onInvalid,
  disabled,
  locale = defaultLocale(),
  now = () => new Date(),
  id,
}: DayPickerProps) {
  const { doc } = usePopoutDocument();
  const shown = value ? shortDayLabel(value, now(), locale) : "";
  const { draft, setDraft, error, commit, take } = useTypedField(
    (text) => commitDayText(text, now(), min, max, locale),
    onChange,
    onInvalid,
  );
  const [focusDay, setFocusDay] = useState<Date>(() => startOfDay(value ?? now()));
  const wrapRef = useRef<HTMLDivElement>(null);
  const inputRef = useRef<HTMLInputElement>(null);
  const { open, setOpen, popRef, close } = usePopupState(wrapRef, inputRef);
  const firstDay = useMemo(() => firstDayOfWeek(locale), [locale]);
  const place = usePopupPlacement(wrapRef, open, {
    maxHeight: 348,
    flipBelow: 348,
    minWidth: 288,
    minHeight: 120,
  });

  const openCalendar = () => {
    commit();
    const typed = draft !== null ? parseDate(draft, now(), locale) : null;
    setFocusDay(startOfDay(typed ?? value ?? now()));
    setOpen(true);
  };

  const choose = (day: Date) => {
    take(day);
    close(true);
  };

  const onKey = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === "Enter") {
      e.preventDefault();
      commit();
    } else if (e.key === "Tab") {
      commit();
    } else if (e.key === "Escape" && open) {
      e.preventDefault();
      close(false);
    } else if (e.key === "ArrowDown" && e.altKey) {
      e.preventDefault();
      openCalendar();
    }
  };

  return (
    <div ref={wrapRef} className="pm-daypicker" data-invalid={error ? true : undefined}>
      <input
        ref={inputRef}
        id={id}
        type="text"
        className="pm-input pm-daypicker__input"
        value={draft ?? shown}
        placeholder={placeholder}
        aria-label={label}
        aria-invalid={error ? true : undefined}
        disabled={disabled}
        onChange={(e) => {
          setDraft(e.target.value);
          const parsed = parseDate(e.target.value, now(), locale);
          if (parsed) setFocusDay(parsed);
        }}
        onKeyDown={onKey}
        onBlur={(e) => {
          if (!popRef.current?.contains(e.relatedTarget as Node | null)) commit();
        }}
      />
      <button
        type="button"
        className="pm-iconbtn pm-daypicker__button"
        aria-label={`Choose ${label} from a calendar`}
        title="Calendar"
        aria-expanded={open}
        disabled={disabled}
        onClick={() => (open ? close(false) : openCalendar())}
      >
        <Icon name="calendar" size={16} />
      </button>
      {open &&
        createPortal(
          <div
            ref={popRef}
            className="pm-date-pop"
            role="dialog"
            aria-label={label}
            style={placementStyle(place, DATE_POP_Z)}
          >
            {/* The calendar focuses its day as it mounts, which a hidden pop-up can't take. */}
            {place && (
              <Calendar
                focusDay={focusDay}
                onFocusDay={setFocusDay}
                selected={value}
                onChoose={choose}
                onClose={() => close(true)}
                today={startOfDay(now())}
                min={min}
                max={max}
                firstDay={firstDay}
                locale={locale}
              />
            )}
          </div>,
          doc.body,
        )}
    </div>
  );
}
