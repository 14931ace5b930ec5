// The scheduling calendar: a month, Monday first, from this month to twelve months ahead, where
// arrow keys move the chosen day itself and days with another huddle carry a dot.
import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { addMonths, dayKey, inRange, longDate, sameDay } from "../../../lib/dates";
import { CalendarMonth } from "../../../ui";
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

  const first = new Date(today.getFullYear(), today.getMonth(), 1);
  const last = new Date(max.getFullYear(), max.getMonth(), 1);
  const chosenShown = sameDay(new Date(chosen.getFullYear(), chosen.getMonth(), 1), shown);

  // The month follows the chosen day.
  useEffect(() => {
    setShown(new Date(chosen.getFullYear(), chosen.getMonth(), 1));
  }, [chosen]);

  // A key press keeps focus on the chosen day, once its month is drawn.
  useEffect(() => {
    if (!keyed.current || !chosenShown) return;
    keyed.current = false;
    gridRef.current?.querySelector<HTMLButtonElement>("[data-focus]")?.focus();
  });

  const onKey = (e: KeyboardEvent) => {
    const moved = dayByKey(chosen, e.key, today, max);
    if (!moved) return;
    e.preventDefault();
    keyed.current = true;
    onChoose(moved);
  };

  return (
    <div className="pm-calendar hd-cal">
      <CalendarMonth
        month={shown}
        locale={locale}
        firstDay={MONDAY}
        prevDisabled={shown <= first}
        nextDisabled={shown >= last}
        onPrev={() => setShown((s) => addMonths(s, -1))}
        onNext={() => setShown((s) => addMonths(s, 1))}
        gridRef={gridRef}
        onGridKey={onKey}
        weekday={(wd) => TWO_LETTER[wd]!}
        cell={(d) => {
          const isToday = sameDay(d, today);
          const other = busy.has(dayKey(d));
          return {
            // With the chosen day in another month, the first open day takes the tab stop.
            tabStop: chosenShown
              ? sameDay(d, chosen)
              : sameDay(d, inRange(shown, today) ? shown : today),
            today: isToday,
            selected: sameDay(d, chosen),
            disabled: !inRange(d, today, max),
            marked: other,
            label: `${longDate(d, locale)}${isToday ? ", today" : ""}${other ? ", another huddle that day" : ""}`,
          };
        }}
        onDay={onChoose}
      />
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
