// The "When" step: title, calendar beside the slots, length, repetition and the time zone.
import { useMemo, useState } from "react";
import { localZone } from "../../../lib/dates";
import { Button, Field, Select, TextInput } from "../../../ui";
import {
  dayButtons,
  lengthChoices,
  repeatChoices,
  repeatEndChoices,
  type RepeatKind,
} from "../schedule";
import { timeSlots } from "../slots";
import type { Meeting } from "../types";
import {
  calendarBounds,
  changeZone,
  meetingDays,
  pickDay,
  startWeekday,
  zoneLine,
  zoneName,
  zoneOptions,
  zoneToday,
  type Draft,
} from "./draft";
import { ScheduleCalendar } from "./ScheduleCalendar";
import { TimeSlots } from "./TimeSlots";

export const TITLE_MAX = 120;
const ENDS_KEPT = "kept";

export interface WhenStepProps {
  draft: Draft;
  onChange(patch: Partial<Draft>): void;
  original: Meeting | null;
  /** Other upcoming meetings. */
  others: readonly Meeting[];
  now: Date;
  locale: string;
}

export function WhenStep({ draft, onChange, original, others, now, locale }: WhenStepProps) {
  const userZone = localZone();
  const [changingZone, setChangingZone] = useState(false);
  const today = zoneToday(now, draft.zone);
  const { max } = calendarBounds(today);
  const busy = useMemo(
    () => meetingDays(others, draft.zone, original?.id),
    [others, draft.zone, original?.id],
  );
  const slots = timeSlots({
    day: draft.day,
    zone: draft.zone,
    chosen: draft.time,
    now,
    length: draft.length,
    others,
    editingId: original?.id,
  });
  const weekday = startWeekday(draft);
  const zones = useMemo(
    () => (changingZone ? zoneOptions(userZone, draft.zone) : []),
    [changingZone, userZone, draft.zone],
  );

  return (
    <div className="hd-when">
      <Field label="Title">
        <TextInput
          value={draft.title}
          maxLength={TITLE_MAX}
          placeholder="What's it about? (Design review, Weekly sync…)"
          onChange={(e) => onChange({ title: e.target.value })}
        />
      </Field>
      <div className="hd-when__pickers">
        <ScheduleCalendar
          chosen={draft.day}
          onChoose={(day) => onChange(pickDay(draft, day, now))}
          today={today}
          max={max}
          busy={busy}
          locale={locale}
        />
        <TimeSlots
          slots={slots}
          chosen={draft.time}
          onChoose={(time) => onChange({ time })}
          locale={locale}
        />
      </div>
      <div className="hd-when__row">
        <Field label="Length">
          <Select
            aria-label="Length"
            options={lengthChoices(original?.durationMinutes).map((c) => ({
              value: String(c.value),
              label: c.label,
            }))}
            value={String(draft.length)}
            onChange={(e) => onChange({ length: Number(e.target.value) })}
          />
        </Field>
        <Field label="Repeats">
          <Select
            aria-label="Repeats"
            options={repeatChoices(weekday)}
            value={draft.repeat}
            onChange={(e) => onChange({ repeat: e.target.value as RepeatKind })}
          />
        </Field>
        {draft.repeat !== "once" && (
          <Field label="Ends">
            <Select
              aria-label="Ends"
              options={repeatEndChoices(original?.repeatUntil).map((c) => ({
                value: c.value === null ? ENDS_KEPT : String(c.value),
                label: c.label,
              }))}
              value={draft.ends === null ? ENDS_KEPT : String(draft.ends)}
              onChange={(e) =>
                onChange({ ends: e.target.value === ENDS_KEPT ? null : Number(e.target.value) })
              }
            />
          </Field>
        )}
      </div>
      {draft.repeat === "custom" && (
        <div className="hd-when__days" role="group" aria-label="Days">
          {dayButtons(weekday).map((b) => {
            const on = b.disabled || draft.picked.includes(b.day);
            return (
              <button
                key={b.day}
                type="button"
                className="pm-chip hd-when__day"
                aria-pressed={on}
                disabled={b.disabled}
                title={b.title}
                onClick={() =>
                  onChange({
                    picked: on ? draft.picked.filter((d) => d !== b.day) : [...draft.picked, b.day],
                  })
                }
              >
                {b.label}
              </button>
            );
          })}
        </div>
      )}
      <div className="hd-when__zone">
        {changingZone ? (
          <Select
            aria-label="Time zone"
            options={zones.map((z) => ({ value: z, label: zoneName(z) }))}
            value={draft.zone}
            onChange={(e) => onChange(changeZone(draft, e.target.value, now))}
          />
        ) : (
          <>
            <span>{zoneLine(draft.zone, userZone)} Everyone sees it in their own time.</span>
            <Button variant="link" size="sm" onClick={() => setChangingZone(true)}>
              Change
            </Button>
          </>
        )}
      </div>
    </div>
  );
}
