// A stand-in time's "From" and "Until" pickers, side by side; "Until" can't be before "From".
import { DateTimePicker } from "../../ui";

export interface TimePickersProps {
  start: Date | null;
  end: Date | null;
  onStart(at: Date | null): void;
  onEnd(at: Date | null): void;
  /** Each picker's own complaint about what was typed in it, or null once it reads. */
  onBadStart(problem: string | null): void;
  onBadEnd(problem: string | null): void;
  now?: () => Date;
}

export function TimePickers({
  start,
  end,
  onStart,
  onEnd,
  onBadStart,
  onBadEnd,
  now,
}: TimePickersProps) {
  return (
    <div className="pm-standin-editor__when">
      <div className="pm-standin-editor__field">
        <span className="pm-field__label">From</span>
        <DateTimePicker
          label="Starts"
          value={start}
          onChange={onStart}
          onInvalid={onBadStart}
          now={now}
        />
      </div>
      <div className="pm-standin-editor__field">
        <span className="pm-field__label">Until</span>
        <DateTimePicker
          label="Ends"
          summary="Ends"
          value={end}
          min={start}
          onChange={onEnd}
          onInvalid={onBadEnd}
          now={now}
        />
      </div>
    </div>
  );
}
