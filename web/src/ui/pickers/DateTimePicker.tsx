import { useState } from "react";
import {
  atTime,
  dateTimeSummary,
  defaultLocale,
  pickDay,
  startOfDay,
  timeBoundsOn,
  timeOfDay,
} from "../../lib/dates";
import { DayPicker } from "./DayPicker";
import { TimePicker } from "./TimePicker";

export interface DateTimePickerProps {
  value: Date | null;
  onChange: (at: Date) => void;
  min?: Date | null;
  max?: Date | null;
  label?: string;
  /** A verb such as "Sends": turns on the summary line ("Sends tomorrow at 9:00 AM (in 18 hours)"). */
  summary?: string;
  step?: number;
  disabled?: boolean;
  onInvalid?: (error: string | null) => void;
  locale?: string;
  now?: () => Date;
}

export function DateTimePicker({
  value,
  onChange,
  min,
  max,
  label = "Date and time",
  summary,
  step = 15,
  disabled,
  onInvalid,
  locale = defaultLocale(),
  now = () => new Date(),
}: DateTimePickerProps) {
  const [dayError, setDayError] = useState<string | null>(null);
  const [timeError, setTimeError] = useState<string | null>(null);
  const day = value ? startOfDay(value) : null;
  const time = value ? timeOfDay(value) : null;
  const bounds = timeBoundsOn(day, min, max);

  const error = dayError ?? timeError;
  const line =
    error ?? (summary && value ? dateTimeSummary(summary, value, now(), min, max, locale) : "");

  return (
    <div className="pm-datetime" role="group" aria-label={label}>
      <div className="pm-datetime__fields">
        <DayPicker
          value={day}
          min={min}
          max={max}
          disabled={disabled}
          locale={locale}
          now={now}
          onInvalid={(e) => {
            setDayError(e);
            onInvalid?.(e ?? timeError);
          }}
          onChange={(d) => {
            if (d) onChange(pickDay(d, time, step, min, max));
          }}
        />
        <TimePicker
          value={time}
          min={bounds.min}
          max={bounds.max}
          step={step}
          disabled={disabled}
          locale={locale}
          onInvalid={(e) => {
            setTimeError(e);
            onInvalid?.(e ?? dayError);
          }}
          onChange={(t) => {
            if (t) onChange(atTime(day ?? startOfDay(now()), t));
          }}
        />
      </div>
      <div
        className={`pm-datetime__line${error || (line && !line.startsWith(summary ?? "\0")) ? " pm-datetime__line--error" : ""}`}
        aria-live="polite"
      >
        {line}
      </div>
    </div>
  );
}
