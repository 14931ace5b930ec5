// The month calendar: Monday weeks, each task a bar over its days, an adder on every day.
import { useMemo, useState, type CSSProperties } from "react";
import { addMonths, makeDay, MONTHS, sameDay } from "../../lib/dates";
import { Icon, IconButton } from "../../ui";
import { KIND_ICONS } from "../projects/logic";
import { Adder } from "../view/Adder";
import { stageOf } from "../view/stages";
import type { TeamViewProps } from "../view/teamView";
import {
  barTitle,
  dayAdderFields,
  dayAdderId,
  dayMonth,
  isInMonth,
  layoutMonth,
  monthOf,
  monthWeeks,
  undatedNote,
  type Bar,
  type CalendarWeek,
} from "./calendar";
import "./board.css";

export const WEEKDAY_HEADS = ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"];
const DAY_ROW = 26;
const LANE_ROW = 24;
const LAST_ROW = 30;

interface Month {
  year: number;
  month: number;
}

/** The day an adder id names ("day:2026-12-16"), or null. */
export function adderDay(id: string | null): Date | null {
  const match = id ? /^day:(\d{4})-(\d{2})-(\d{2})$/.exec(id) : null;
  return match ? makeDay(Number(match[1]), Number(match[2]) - 1, Number(match[3])) : null;
}

const inGrid = (day: Date, shown: Month): boolean =>
  monthWeeks(shown.year, shown.month).some((week) => week.some((d) => sameDay(d, day)));

/** The month to show for an adder opened on a day: its own when the grid doesn't hold it. */
function monthForAdder(id: string | null, shown: Month): Month {
  const day = adderDay(id);
  return day && !inGrid(day, shown) ? monthOf(day) : shown;
}

function BarView({ bar, open, onOpen }: { bar: Bar; open: boolean; onOpen(id: string): void }) {
  const { task } = bar.item;
  const stage = stageOf(task);
  const style: CSSProperties = {
    gridRow: bar.lane + 2,
    gridColumn: `${bar.column + 1} / span ${bar.days}`,
  };
  return (
    <button
      type="button"
      className="pm-cal__bar"
      style={style}
      data-stage={stage}
      data-from-before={bar.fromBefore || undefined}
      data-into-next={bar.intoNext || undefined}
      data-open={open || undefined}
      title={barTitle(task) ?? undefined}
      onClick={() => onOpen(task.id)}
    >
      {!bar.fromBefore && <Icon name={KIND_ICONS[stage]} size={12} />}
      <span className="pm-cal__bar-title">{task.title}</span>
    </button>
  );
}

function WeekView({
  week,
  shown,
  today,
  props,
}: {
  week: CalendarWeek;
  shown: Month;
  today: Date;
  props: TeamViewProps;
}) {
  const style: CSSProperties = {
    gridTemplateRows: `${DAY_ROW}px repeat(${week.rows}, ${LANE_ROW}px) minmax(${LAST_ROW}px, auto)`,
  };
  return (
    <div className="pm-cal__week" style={style} data-rows={week.rows}>
      {week.days.map((day, i) => (
        <div
          key={`cell:${i}`}
          className="pm-cal__day"
          style={{ gridColumn: i + 1 }}
          data-outside={!isInMonth(day, shown.year, shown.month) || undefined}
          data-today={sameDay(day, today) || undefined}
        >
          <span className="pm-cal__number">{day.getDate()}</span>
        </div>
      ))}
      {week.bars.map((bar) => (
        <BarView
          key={bar.item.task.id}
          bar={bar}
          open={bar.item.task.id === props.openTaskId}
          onOpen={props.open}
        />
      ))}
      {week.more > 0 && (
        <span className="pm-cal__more" style={{ gridRow: week.rows + 2 }}>
          + {week.more} more
        </span>
      )}
      {props.canAdd &&
        week.days.map((day, i) => {
          const id = dayAdderId(day);
          const open = props.adderId === id;
          return (
            <div
              key={`add:${i}`}
              className="pm-cal__adder"
              data-open={open || undefined}
              style={{ gridRow: week.rows + 2, gridColumn: open ? `${i + 1} / span 1` : i + 1 }}
            >
              <Adder
                id={id}
                open={open}
                setAdderId={props.setAdderId}
                compact
                label={`Add a task on ${dayMonth(day)}`}
                placeholder="Task title"
                fieldLabel={`New task on ${dayMonth(day)}`}
                fields={dayAdderFields(day)}
                add={props.add}
                project={open ? props.addProject : null}
              />
            </div>
          );
        })}
    </div>
  );
}

export function Calendar(props: TeamViewProps) {
  const { items, adderId } = props;
  const [shown, setShown] = useState<Month>(() => monthForAdder(adderId, monthOf(new Date())));
  // An adder opened on a day outside the grid turns the calendar to that day's month.
  const [seenAdder, setSeenAdder] = useState(adderId);
  if (adderId !== seenAdder) {
    setSeenAdder(adderId);
    const next = monthForAdder(adderId, shown);
    if (next !== shown) setShown(next);
  }

  const weeks = useMemo(
    () => layoutMonth(items, shown.year, shown.month),
    [items, shown.year, shown.month],
  );
  const note = useMemo(() => undatedNote(items), [items]);
  const today = new Date();
  const turn = (by: number) =>
    setShown(monthOf(addMonths(new Date(shown.year, shown.month, 1), by)));

  return (
    <div className="pm-cal">
      <div className="pm-cal__head">
        <h2 className="pm-cal__month">
          {MONTHS[shown.month]} {shown.year}
        </h2>
        {note && <span className="pm-cal__note">{note}</span>}
        <span className="pm-cal__turns">
          <button type="button" className="pm-cal__today" onClick={() => setShown(monthOf(today))}>
            Today
          </button>
          <IconButton
            icon="chevron-left"
            size="sm"
            label="Previous month"
            onClick={() => turn(-1)}
          />
          <IconButton icon="chevron-right" size="sm" label="Next month" onClick={() => turn(1)} />
        </span>
      </div>
      <div className="pm-cal__grid">
        <div className="pm-cal__weekdays">
          {WEEKDAY_HEADS.map((d) => (
            <span key={d}>{d}</span>
          ))}
        </div>
        {weeks.map((week) => (
          <WeekView
            key={week.days[0]!.toDateString()}
            week={week}
            shown={shown}
            today={today}
            props={props}
          />
        ))}
      </div>
    </div>
  );
}
