// The calendar: six weeks from the Monday on or before the first of the month, up to three
// records a day and a count of the rest.
import { useMemo, useState } from "react";
import { Button, IconButton, Select } from "../../ui";
import {
  calendarCells,
  labelOf,
  monthTitle,
  moreText,
  recordTitle,
  type EntityDef,
  type ReadContext,
} from "./logic";
import type { DataRecord } from "./model";

const WEEKDAYS = ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"];

export interface CalendarViewProps {
  records: readonly DataRecord[];
  entity: EntityDef;
  dateField: string;
  /** Every date or datetime field: with several, "By" chooses one. */
  dateFields: readonly string[];
  openId: string | null;
  ctx: ReadContext;
  onDateField(field: string): void;
  onOpen(id: string | null): void;
}

export function CalendarView(props: CalendarViewProps) {
  const { records, entity, dateField, dateFields, openId, ctx } = props;
  const [month, setMonth] = useState(() => ({
    year: ctx.now.getFullYear(),
    month: ctx.now.getMonth(),
  }));
  const [opened, setOpened] = useState<string | null>(null);
  const type = entity.fields[dateField]?.type;
  const cells = useMemo(
    () => calendarCells(records, dateField, type, month.year, month.month, ctx.now),
    [records, dateField, type, month, ctx.now],
  );
  const step = (by: number) =>
    setMonth(({ year, month: m }) => {
      const d = new Date(year, m + by, 1);
      return { year: d.getFullYear(), month: d.getMonth() };
    });
  return (
    <div className="pm-data-calendar">
      <div className="pm-data-calendar__bar">
        <h3 className="pm-data-calendar__title">
          {monthTitle(month.year, month.month, ctx.locale)}
        </h3>
        <IconButton icon="chevron-left" label="Previous month" size="sm" onClick={() => step(-1)} />
        <IconButton icon="chevron-right" label="Next month" size="sm" onClick={() => step(1)} />
        <Button
          size="sm"
          variant="secondary"
          onClick={() => setMonth({ year: ctx.now.getFullYear(), month: ctx.now.getMonth() })}
        >
          Today
        </Button>
        {dateFields.length > 1 && (
          <label className="pm-data-inline">
            <span>By</span>
            <Select
              aria-label="By"
              value={dateField}
              options={dateFields.map((f) => ({
                value: f,
                label: labelOf(f, entity.fields[f]).toLowerCase(),
              }))}
              onChange={(e) => props.onDateField(e.target.value)}
            />
          </label>
        )}
      </div>
      <div className="pm-data-calendar__grid" role="grid">
        <div role="row" className="pm-data-calendar__week">
          {WEEKDAYS.map((d) => (
            <div role="columnheader" key={d} className="pm-data-calendar__weekday">
              {d}
            </div>
          ))}
        </div>
        {[0, 1, 2, 3, 4, 5].map((week) => (
          <div role="row" className="pm-data-calendar__week" key={week}>
            {cells.slice(week * 7, week * 7 + 7).map((cell) => (
              <div
                role="gridcell"
                key={cell.key}
                className="pm-data-calendar__day"
                data-day={cell.key}
                data-outside={!cell.inMonth || undefined}
                data-today={cell.today || undefined}
                aria-current={cell.today ? "date" : undefined}
              >
                <div className="pm-data-calendar__date">{cell.day.getDate()}</div>
                {(opened === cell.key ? [...cell.shown, ...cell.rest] : cell.shown).map(
                  (record) => (
                    <button
                      type="button"
                      key={record.id}
                      className="pm-data-calendar__item"
                      aria-pressed={record.id === openId}
                      onClick={() => props.onOpen(record.id === openId ? null : record.id)}
                    >
                      {recordTitle(record, entity)}
                    </button>
                  ),
                )}
                {cell.rest.length > 0 && (
                  <button
                    type="button"
                    className="pm-data-calendar__more"
                    aria-expanded={opened === cell.key}
                    onClick={() => setOpened(opened === cell.key ? null : cell.key)}
                  >
                    {moreText(cell.rest.length)}
                  </button>
                )}
              </div>
            ))}
          </div>
        ))}
      </div>
    </div>
  );
}
