import { useState } from "react";
import { Button, TextInput, TimePicker } from "../../ui";
import { DAY_INITIALS, DAY_NAMES, overnight, type Schedule } from "./keepAwake";

export interface ScheduleEditorProps {
  schedule: Schedule;
  disabled?: boolean;
  onCancel(): void;
  onSave(schedule: Schedule): void;
}

/** Name, days and times of one schedule. */
export function ScheduleEditor({ schedule, disabled, onCancel, onSave }: ScheduleEditorProps) {
  const [draft, setDraft] = useState(schedule);
  const toggleDay = (day: number) =>
    setDraft((d) => ({
      ...d,
      days: d.days.includes(day)
        ? d.days.filter((x) => x !== day)
        : [...d.days, day].sort((a, b) => a - b),
    }));
  const hint =
    draft.start && draft.start === draft.end
      ? "The whole day."
      : overnight(draft)
        ? "Ends the next morning."
        : null;
  const canSave = draft.days.length > 0 && !!draft.start && !!draft.end;
  return (
    <div className="pm-desk-item pm-desk-item--stack" role="group" aria-label="Schedule">
      <TextInput
        aria-label="Name"
        placeholder="Name, like Weeknights"
        value={draft.name}
        onChange={(e) => setDraft({ ...draft, name: e.target.value })}
      />
      <div className="pm-desk-days">
        {DAY_INITIALS.map((initial, day) => (
          <button
            key={day}
            type="button"
            className="pm-desk-day"
            aria-label={DAY_NAMES[day]}
            aria-pressed={draft.days.includes(day)}
            onClick={() => toggleDay(day)}
          >
            {initial}
          </button>
        ))}
      </div>
      <div className="pm-desk-chips">
        <TimePicker
          label="From"
          step={30}
          value={draft.start || null}
          onChange={(t) => setDraft({ ...draft, start: t ?? "" })}
        />
        <TimePicker
          label="to"
          step={30}
          value={draft.end || null}
          onChange={(t) => setDraft({ ...draft, end: t ?? "" })}
        />
      </div>
      {hint && <div className="pm-desk-item__detail">{hint}</div>}
      <div className="pm-desk-chips">
        <Button variant="ghost" size="sm" onClick={onCancel}>
          Cancel
        </Button>
        <Button size="sm" disabled={!canSave || disabled} onClick={() => onSave(draft)}>
          Save
        </Button>
      </div>
    </div>
  );
}
