// The scheduling calendar: a month, Monday first, from this month to twelve months ahead, where
// arrow keys move the chosen day itself and days with another huddle carry a dot.
import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import {
  addMonths,
  dayKey,
  formatWith,
  inRange,
  longDate,
  monthGrid,
  sameDay,
  weekdayOrder,
} from "../../../lib/dates";
import { Icon } from "../../../ui";
import { dayByKey, quickPicks } from "./draft";

const MONDAY = 1;
const TWO_LETTER = ["Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"];

export interface ScheduleCalendarProps {
  chosen: Date;
  onChoose(day: Date): void;
  /** Today in the meeting's zone; nothing earlier can be chosen. */
  today: Date;
  max: Date;
  /** Day keys with another upcoming huddle. */
  busy: ReadonlySet<string>;
  locale: string;
}

export function ScheduleCalendar({
  chosen,
  onChoose,
  today,
  max,
  busy,
  locale,
}: ScheduleCalendarProps) {
  const [shown, setShown] = useState(() => new Date(chosen.getFullYear(), chosen.getMonth(), 1));
  const gridRef = useRef<HTMLDivElement>(null);
  const keyed = useRef(false);

  // The month follows the chosen day, and a key press keeps focus on it.
  useEffect(() => {
    setShown(new Date(chosen.getFullYear(), chosen.getMonth(), 1));
    if (keyed.current) {
      keyed.current = false;
      gridRef.current?.querySelector<HTMLButtonElement>("[data-selected]")?.focus();
    }
  }, [chosen]);

  const first = new Date(today.getFullYear(), today.getMonth(), 1);
  const last = new Date(max.getFullYear(), max.getMonth(), 1);
  const days = monthGrid(shown.getFullYear(), shown.getMonth(), MONDAY);
  const chosenShown = sameDay(new Date(chosen.getFullYear(), chosen.getMonth(), 1), shown);

  const onKey = (e: KeyboardEvent) => {
    const moved = dayByKey(chosen, e.key, today, max);
    if (!moved) return;
    e.preventDefault();
    keyed.current = true;
    onChoose(moved);
  };

  return (
    <div className="pm-calendar hd-cal">
      <div className="pm-calendar__head">
        <button
          type="button"
          className="pm-iconbtn pm-iconbtn--sm"
          aria-label="Previous month"
          title="Previous month"
          disabled={shown <= first}
          onClick={() => setShown((s) => addMonths(s, -1))}
        >
          <Icon name="chevron-left" size={14} />
        </button>
        <div className="pm-calendar__title" aria-live="polite">
          {formatWith(shown, locale, { month: "long", year: "numeric" })}
        </div>
        <button
          type="button"
          className="pm-iconbtn pm-iconbtn--sm"
          aria-label="Next month"
          title="Next month"
          disabled={shown >= last}
          onClick={() => setShown((s) => addMonths(s, 1))}
        >
          <Icon name="chevron-right" size={14} />
        </button>
      </div>
      <div ref={gridRef} role="grid" className="pm-calendar__grid" onKeyDown={onKey}>
        <div role="row" className="pm-calendar__week">
          {weekdayOrder(MONDAY).map((wd) => (
            <span key={wd} role="columnheader" className="pm-calendar__weekday">
              {TWO_LETTER[wd]}
            </span>
          ))}
        </div>
        {[0, 1, 2, 3, 4, 5].map((w) => (
          <div key={w} role="row" className="pm-calendar__week">
            {days.slice(w * 7, w * 7 + 7).map((d) => {
              const isChosen = sameDay(d, chosen);
              const isToday = sameDay(d, today);
              const other = busy.has(dayKey(d));
              // With the chosen day in another month, the first open day takes the tab stop.
              const stop = chosenShown
                ? isChosen
                : sameDay(d, inRange(shown, today) ? shown : today);
              return (
                <span key={d.getTime()} role="gridcell" aria-selected={isChosen}>
                  <button
                    type="button"
                    className="pm-calendar__day hd-cal__day"
                    tabIndex={stop ? 0 : -1}
                    data-today={isToday || undefined}
                    data-selected={isChosen || undefined}
                    data-outside={d.getMonth() !== shown.getMonth() || undefined}
                    data-busy={other || undefined}
                    disabled={!inRange(d, today, max)}
                    aria-label={`${longDate(d, locale)}${isToday ? ", today" : ""}${other ? ", another huddle that day" : ""}`}
                    onClick={() => onChoose(d)}
                  >
                    {d.getDate()}
                  </button>
                </span>
              );
            })}
          </div>
        ))}
      </div>
      <div className="hd-cal__picks">
        {quickPicks(today).map((p) => (
          <button
            key={p.label}
            type="button"
            className="pm-chip"
            aria-pressed={sameDay(p.day, chosen)}
            disabled={!inRange(p.day, today, max)}
            onClick={() => onChoose(p.day)}
          >
            {p.label}
          </button>
        ))}
      </div>
    </div>
  );
}
