import { useEffect, useRef, type KeyboardEvent, type Ref } from "react";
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
      <CalendarMonth
        month={new Date(year, month, 1)}
        locale={locale}
        firstDay={firstDay}
        prevDisabled={monthOutside(prev.getFullYear(), prev.getMonth(), min, max)}
        nextDisabled={monthOutside(next.getFullYear(), next.getMonth(), min, max)}
        onPrev={() => onFocusDay(addMonths(focusDay, -1))}
        onNext={() => onFocusDay(addMonths(focusDay, 1))}
        gridRef={gridRef}
        onGridKey={onGridKey}
        weekday={(wd) =>
          formatWith(new Date(2023, 0, 1 + wd), locale, { weekday: "short" }).slice(0, 3)
        }
        cell={(d) => {
          const isToday = sameDay(d, today);
          return {
            tabStop: sameDay(d, focusDay),
            today: isToday,
            selected: !!selected && sameDay(d, selected),
            disabled: !inRange(d, min, max),
            label: `${longDate(d, locale)}${isToday ? ", today" : ""}`,
          };
        }}
        onDay={(d) => onChoose(startOfDay(d))}
      />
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

/** How one day of the month shows. */
export interface CalendarCell {
  /** Takes the grid's one tab stop (and keyboard focus when the grid moves it). */
  tabStop: boolean;
  today: boolean;
  selected: boolean;
  disabled: boolean;
  label: string;
  /** Marks the day with a dot (another event that day). */
  marked?: boolean;
}

export interface CalendarMonthProps {
  /** Any day of the month shown. */
  month: Date;
  locale: string;
  firstDay: number;
  prevDisabled: boolean;
  nextDisabled: boolean;
  onPrev(): void;
  onNext(): void;
  gridRef?: Ref<HTMLDivElement>;
  onGridKey?(e: KeyboardEvent): void;
  /** The column head of a weekday (Sunday 0). */
  weekday(wd: number): string;
  cell(day: Date): CalendarCell;
  onDay(day: Date): void;
}

/** A month's head with its arrows, and its six weeks of days. */
export function CalendarMonth(props: CalendarMonthProps) {
  const { month, locale, firstDay, cell } = props;
  const days = monthGrid(month.getFullYear(), month.getMonth(), firstDay);
  return (
    <>
      <div className="pm-calendar__head">
        <button
          type="button"
          className="pm-iconbtn pm-iconbtn--sm"
          aria-label="Previous month"
          title="Previous month"
          disabled={props.prevDisabled}
          onClick={props.onPrev}
        >
          <Icon name="chevron-left" size={14} />
        </button>
        <div className="pm-calendar__title" aria-live="polite">
          {formatWith(month, locale, { month: "long", year: "numeric" })}
        </div>
        <button
          type="button"
          className="pm-iconbtn pm-iconbtn--sm"
          aria-label="Next month"
          title="Next month"
          disabled={props.nextDisabled}
          onClick={props.onNext}
        >
          <Icon name="chevron-right" size={14} />
        </button>
      </div>
      <div
        ref={props.gridRef}
        role="grid"
        className="pm-calendar__grid"
        onKeyDown={props.onGridKey}
      >
        <div role="row" className="pm-calendar__week">
          {weekdayOrder(firstDay).map((wd) => (
            <span key={wd} role="columnheader" className="pm-calendar__weekday">
              {props.weekday(wd)}
            </span>
          ))}
        </div>
        {[0, 1, 2, 3, 4, 5].map((w) => (
          <div key={w} role="row" className="pm-calendar__week">
            {days.slice(w * 7, w * 7 + 7).map((d) => {
              const c = cell(d);
              return (
                <span key={d.getTime()} role="gridcell" aria-selected={c.selected}>
                  <button
                    type="button"
                    className="pm-calendar__day"
                    tabIndex={c.tabStop ? 0 : -1}
                    data-focus={c.tabStop || undefined}
                    data-today={c.today || undefined}
                    data-selected={c.selected || undefined}
                    data-outside={d.getMonth() !== month.getMonth() || undefined}
                    data-marked={c.marked || undefined}
                    disabled={c.disabled}
                    aria-label={c.label}
                    onClick={() => props.onDay(d)}
                  >
                    {d.getDate()}
                  </button>
                </span>
              );
            })}
          </div>
        ))}
      </div>
    </>
  );
}
