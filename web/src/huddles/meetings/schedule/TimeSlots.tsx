// The time slots of the chosen day by part of the day, and a typed time for anything else.
import { useState } from "react";
import { formatTimeValue, minutesOf } from "../../../lib/dates";
import { Tabs, TimePicker } from "../../../ui";
import {
  OTHER_TIME,
  emptyPartText,
  openingPart,
  partTabs,
  type DayPart,
  type Slot,
} from "../slots";

export interface TimeSlotsProps {
  slots: readonly Slot[];
  chosen: string;
  onChoose(time: string): void;
  locale: string;
}

export function TimeSlots({ slots, chosen, onChoose, locale }: TimeSlotsProps) {
  const [picked, setPicked] = useState<DayPart | null>(null);
  const tabs = partTabs(slots);
  // The chosen time's part opens; a tab picked since then wins until the day changes its slots.
  const part =
    picked && !tabs.find((t) => t.part === picked)?.disabled ? picked : openingPart(chosen, slots);
  const shown = slots.filter((s) => s.part === part);
  const empty = emptyPartText(slots, part);
  // The typed field holds only a time the half-hour slots don't offer.
  const typed = (minutesOf(chosen) ?? 0) % 30 ? chosen : null;
  return (
    <div className="hd-slots">
      <Tabs
        tabs={tabs.map((t) => ({ id: t.part, label: t.label, disabled: t.disabled }))}
        value={part}
        onChange={(id) => setPicked(id as DayPart)}
        aria-label="Part of the day"
      />
      {empty ? (
        <p className="hd-slots__empty">{empty}</p>
      ) : (
        <div className="hd-slots__list" role="group" aria-label="Times">
          {shown.map((s) => (
            <button
              key={s.time}
              type="button"
              className="pm-chip hd-slots__slot"
              aria-pressed={s.chosen}
              data-overlaps={s.overlaps ? true : undefined}
              title={s.overlaps ?? undefined}
              onClick={() => onChoose(s.time)}
            >
              {formatTimeValue(s.time, locale)}
              {s.chosen && s.end && (
                <span className="hd-slots__end"> to {formatTimeValue(s.end, locale)}</span>
              )}
            </button>
          ))}
        </div>
      )}
      <TimePicker
        value={typed}
        onChange={(time) => time && onChoose(time)}
        step={OTHER_TIME.step}
        label={OTHER_TIME.label}
        placeholder={OTHER_TIME.placeholder}
        locale={locale}
      />
    </div>
  );
}
