// A due or reminder time: a day picker for all-day to-dos, else day and time; empty reads
// as the placeholder.
import { DateTimePicker, DayPicker, IconButton } from "../../../ui";
import { dateOnlyDue } from "../rules";

export interface DateFieldProps {
  label: string;
  value: string | null | undefined;
  allDay?: boolean;
  /** Null clears it. */
  onChange(iso: string | null): void;
  placeholder: string;
  clearLabel: string;
  min?: Date | null;
  disabled?: boolean;
  now?: () => Date;
}

export function DateField({
  label,
  value,
  allDay = false,
  onChange,
  placeholder,
  clearLabel,
  min,
  disabled,
  now,
}: DateFieldProps) {
  const date = value ? new Date(value) : null;
  return (
    <div className="td-date">
      {allDay ? (
        <DayPicker
          label={label}
          value={date}
          placeholder={placeholder}
          min={min}
          disabled={disabled}
          now={now}
          onChange={(day) => onChange(day ? dateOnlyDue(day).toISOString() : null)}
        />
      ) : (
        <DateTimePicker
          label={label}
          value={date}
          min={min}
          disabled={disabled}
          now={now}
          onChange={(at) => onChange(at.toISOString())}
        />
      )}
      {!date && !allDay && (
        <span className="td-date__empty" data-one-line="">
          {placeholder}
        </span>
      )}
      {date && !disabled && (
        <IconButton icon="x" size="sm" label={clearLabel} onClick={() => onChange(null)} />
      )}
    </div>
  );
}
