// The small calendar leaf that marks a meeting: its month over its day.
import { tileDate } from "./rules";
import "./meetings.css";

export function CalendarTile({ startsAt }: { startsAt: string }) {
  const { month, day } = tileDate(new Date(startsAt));
  return (
    <span className="hd-tile" aria-hidden="true">
      <span className="hd-tile__month">{month}</span>
      <span className="hd-tile__day">{day}</span>
    </span>
  );
}
