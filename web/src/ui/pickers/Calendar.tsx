import { useEffect, useRef, type KeyboardEvent } from "react";
import {
  addMonths,
  formatWith,
  inRange,
  longDate,
  monthGrid,
  moveByKey,
  sameDay,
  startOfDay,
  weekdayOrder,
} from "../../lib/dates";
import { Icon } from "../icons/Icon";

export interface CalendarProps {
  /** The day with keyboard focus; its month is the one shown. */
  focusDay: Date;
  onFocusDay: (day: Date) => void;
  selected: Date | null;
  onChoose: (day: Date) => void;
  onClose: () => void;
  today: Date;
  min?: Date | null;
  max?: Date | null;
  firstDay: number;
  locale: string;
}

function monthOutside(year: number, month: number, min?: Date | null, max?: Date | null) {
  const first = new Date(year, month, 1);
  const last = new Date(year, month + 1, 0);
  return (!!min && last < startOfDay(min)) || (!!max && first > startOfDay(max));
}

export function Calendar({
  focusDay,
  onFocusDay,
  selected,
  onChoose,
  onClose,
  today,
  min,
  max,
  firstDay,
  locale,
}: CalendarProps) {
  const gridRef = useRef<HTMLDivElement>(null);
  const rootRef = useRef<HTMLDivElement>(null);
  const year = focusDay.getFullYear();
  const month = focusDay.getMonth();
  const days = monthGrid(year, month, firstDay);
  const prev = addMonths(new Date(year, month, 1), -1);
  const next = addMonths(new Date(year, month, 1), 1);

  // Whether keyboard focus belongs in the calendar. A day button that disappears with its
  // month takes focus with it, so removal alone must not count as leaving.
  const focusInside = useRef(true);
  useEffect(() => {
    if (focusInside.current) {
      gridRef.current?.querySelector<HTMLButtonElement>("[data-focus]")?.focus();
    }
  }, [focusDay]);

  const onGridKey = (e: KeyboardEvent) => {
    if (e.key === "Enter" || e.key === " ") {
      e.preventDefault();
      if (inRange(focusDay, min, max)) onChoose(startOfDay(focusDay));
      return;
    }
    const moved = moveByKey(focusDay, e.key, e.shiftKey, firstDay);
    if (moved) {
      e.preventDefault();
      onFocusDay(moved);
    }
  };

  const onRootKey = (e: KeyboardEvent) => {
    if (e.key === "Escape") {
      e.preventDefault();
      e.stopPropagation();
      onClose();
    } else if (e.key === "Tab") {
      // Tab cycles through the pop-up's own buttons.
      const stops = [
        ...(rootRef.current?.querySelectorAll<HTMLElement>(
          "button:not([disabled]):not([tabindex='-1'])",
        ) ?? []),
      ];
      if (stops.length === 0) return;
      const at = stops.indexOf(e.target as HTMLElement);
      e.preventDefault();
      const to = e.shiftKey ? (at <= 0 ? stops.length - 1 : at - 1) : (at + 1) % stops.length;
      stops[to]!.focus();
    }
  };

  const todayAllowed = inRange(today, min, max);

  return (
    <div
      ref={rootRef}
      className="pm-calendar"
      onKeyDown={onRootKey}
      onFocus={() => {
        focusInside.current = true;
      }}
      onBlur={(e) => {
        const to = e.relatedTarget as Node | null;
        if (to && !rootRef.current?.contains(to)) focusInside.current = false;
      }}
    >
      <div className="pm-calendar__head">
        <button
          type="button"
          className="pm-iconbtn pm-iconbtn--sm"
          aria-label="Previous month"
          title="Previous month"
          disabled={monthOutside(prev.getFullYear(), prev.getMonth(), min, max)}
          onClick={() => onFocusDay(addMonths(focusDay, -1))}
        >
          <Icon name="chevron-left" size={14} />
        </button>
        <div className="pm-calendar__title" aria-live="polite">
          {formatWith(new Date(year, month, 1), locale, { month: "long", year: "numeric" })}
        </div>
        <button
          type="button"
          className="pm-iconbtn pm-iconbtn--sm"
          aria-label="Next month"
          title="Next month"
          disabled={monthOutside(next.getFullYear(), next.getMonth(), min, max)}
          onClick={() => onFocusDay(addMonths(focusDay, 1))}
        >
          <Icon name="chevron-right" size={14} />
        </button>
      </div>
      <div ref={gridRef} role="grid" className="pm-calendar__grid" onKeyDown={onGridKey}>
        <div role="row" className="pm-calendar__week">
          {weekdayOrder(firstDay).map((wd) => (
            <span key={wd} role="columnheader" className="pm-calendar__weekday">
              {formatWith(new Date(2023, 0, 1 + wd), locale, { weekday: "short" }).slice(0, 3)}
            </span>
          ))}
        </div>
        {[0, 1, 2, 3, 4, 5].map((w) => (
          <div key={w} role="row" className="pm-calendar__week">
            {days.slice(w * 7, w * 7 + 7).map((d) => {
              const isFocus = sameDay(d, focusDay);
              const isToday = sameDay(d, today);
              const allowed = inRange(d, min, max);
              return (
                <span
                  key={d.getTime()}
                  role="gridcell"
                  aria-selected={!!selected && sameDay(d, selected)}
                >
                  <button
                    type="button"
                    className="pm-calendar__day"
                    tabIndex={isFocus ? 0 : -1}
                    data-focus={isFocus || undefined}
                    data-today={isToday || undefined}
                    data-selected={(!!selected && sameDay(d, selected)) || undefined}
                    data-outside={d.getMonth() !== month || undefined}
                    disabled={!allowed}
                    aria-label={`${longDate(d, locale)}${isToday ? ", today" : ""}`}
                    onClick={() => onChoose(startOfDay(d))}
                  >
                    {d.getDate()}
                  </button>
                </span>
              );
            })}
          </div>
        ))}
      </div>
      <div className="pm-calendar__foot">
        <button
          type="button"
          className="pm-btn pm-btn--ghost pm-btn--sm"
          disabled={!todayAllowed}
          onClick={() => onChoose(startOfDay(today))}
        >
          Today
        </button>
        <span className="pm-calendar__chosen">{selected ? longDate(selected, locale) : ""}</span>
      </div>
    </div>
  );
}
