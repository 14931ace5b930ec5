// "When it runs": the common schedules, what repeats and when, the time zone and the hint.
import { useMemo, useState } from "react";
import { Button, DayPicker, Field, Select, TimePicker } from "../../ui";
import {
  INTERVAL_OPTIONS,
  PRESETS,
  REPEATS,
  WEEKDAY_TOGGLES,
  presetPressed,
  scheduleHint,
  switchKind,
  toggleDay,
  zoneChoices,
} from "../schedule";
import type { Schedule, ScheduleKind } from "../types";

export interface ScheduleFieldsProps {
  schedule: Schedule;
  timeZone: string;
  onSchedule(schedule: Schedule): void;
  onTimeZone(zone: string): void;
}

const pad = (n: number) => String(n).padStart(2, "0");
const dayText = (d: Date) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;

/** "2026-03-01" as a local day for the picker; null when unreadable. */
function dayOf(at: string): Date | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(at);
  return m ? new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3])) : null;
}

const MONTH_DAYS = Array.from({ length: 31 }, (_, i) => ({
  value: String(i + 1),
  label: String(i + 1),
}));

export function ScheduleFields({
  schedule,
  timeZone,
  onSchedule,
  onTimeZone,
}: ScheduleFieldsProps) {
  const [timeError, setTimeError] = useState<string | null>(null);
  const zones = useMemo(
    () => zoneChoices(timeZone).map((z) => ({ value: z.zone, label: z.label })),
    [timeZone],
  );
  const at = (time: string, change: (time: string) => Schedule) => (
    <Field label="At" error={timeError}>
      <TimePicker
        label="At"
        value={time}
        step={15}
        onInvalid={setTimeError}
        onChange={(next) => {
          if (next) onSchedule(change(next));
        }}
      />
    </Field>
  );

  return (
    <div className="pm-auto-schedule">
      <div className="pm-auto-presets" role="group" aria-label="Common schedules">
        {PRESETS.map((preset) => (
          <Button
            key={preset.label}
            size="sm"
            variant="secondary"
            aria-pressed={presetPressed(preset, schedule)}
            onClick={() => onSchedule(preset.schedule)}
          >
            {preset.label}
          </Button>
        ))}
      </div>
      <div className="pm-auto-schedule__row">
        <Field label="Repeats">
          <Select
            aria-label="Repeats"
            options={REPEATS.map((r) => ({ value: r.kind, label: r.label }))}
            value={schedule.kind}
            onChange={(e) =>
              onSchedule(switchKind(schedule, e.target.value as ScheduleKind, timeZone))
            }
          />
        </Field>
        {schedule.kind === "interval" && (
          <Field label="Every">
            <Select
              aria-label="Every"
              options={INTERVAL_OPTIONS.map((o) => ({ value: String(o.minutes), label: o.label }))}
              value={String(schedule.minutes)}
              onChange={(e) => onSchedule({ kind: "interval", minutes: Number(e.target.value) })}
            />
          </Field>
        )}
        {schedule.kind === "monthly" && (
          <>
            <Field label="Day">
              <Select
                aria-label="Day"
                options={MONTH_DAYS}
                value={String(schedule.day)}
                onChange={(e) => onSchedule({ ...schedule, day: Number(e.target.value) })}
              />
            </Field>
            {at(schedule.time, (time) => ({ ...schedule, time }))}
          </>
        )}
        {schedule.kind === "weekly" && at(schedule.time, (time) => ({ ...schedule, time }))}
        {schedule.kind === "once" && (
          <>
            <Field label="On">
              <DayPicker
                label="On"
                value={dayOf(schedule.at)}
                onChange={(day) => {
                  if (day)
                    onSchedule({
                      kind: "once",
                      at: `${dayText(day)}T${schedule.at.slice(11) || "09:00"}`,
                    });
                }}
              />
            </Field>
            {at(schedule.at.slice(11) || "09:00", (time) => ({
              kind: "once",
              at: `${schedule.at.slice(0, 10)}T${time}`,
            }))}
          </>
        )}
      </div>
      {schedule.kind === "weekly" && (
        <div className="pm-auto-days" role="group" aria-label="Days">
          {WEEKDAY_TOGGLES.map((t) => (
            <button
              key={t.day}
              type="button"
              className="pm-auto-day"
              aria-label={t.label}
              title={t.label}
              aria-pressed={schedule.days.includes(t.day)}
              onClick={() => onSchedule(toggleDay(schedule, t.day))}
            >
              {t.letter}
            </button>
          ))}
        </div>
      )}
      <Field label="Time zone" hint={scheduleHint(schedule, timeZone)}>
        <Select
          aria-label="Time zone"
          options={zones}
          value={timeZone}
          onChange={(e) => onTimeZone(e.target.value)}
        />
      </Field>
    </div>
  );
}
