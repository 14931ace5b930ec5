// "Works until": the presets, "Pick a day" within a year, and the line saying when it stops.
import { DayPicker } from "../../ui";
import {
  EXPIRY_PRESETS,
  choiceEnd,
  pickBounds,
  presetLabel,
  stopsLine,
  type ExpiryChoice,
} from "./expiry";
import "./links.css";

export interface ExpiryPickerProps {
  choice: ExpiryChoice;
  onChange: (choice: ExpiryChoice) => void;
  /** The clock; tests pass a fixed one. */
  now?: () => Date;
}

export function ExpiryPicker({ choice, onChange, now = () => new Date() }: ExpiryPickerProps) {
  const at = now();
  const { min, max } = pickBounds(at);
  const end = choiceEnd(choice, at);
  return (
    <div className="pm-link-expiry" role="group" aria-label="Works until">
      <div className="pm-link-expiry__label">Works until</div>
      <div className="pm-link-expiry__choices">
        {EXPIRY_PRESETS.map((days) => (
          <button
            key={days}
            type="button"
            className="pm-link-expiry__chip"
            aria-pressed={choice.kind === "preset" && choice.days === days}
            onClick={() => onChange({ kind: "preset", days })}
          >
            {presetLabel(days)}
          </button>
        ))}
        <button
          type="button"
          className="pm-link-expiry__chip"
          aria-pressed={choice.kind === "pick"}
          onClick={() => choice.kind !== "pick" && onChange({ kind: "pick", day: null })}
        >
          Pick a day
        </button>
      </div>
      {choice.kind === "pick" && (
        <DayPicker
          label="Last day"
          value={choice.day}
          min={min}
          max={max}
          now={now}
          onChange={(day) => onChange({ kind: "pick", day })}
        />
      )}
      {end && <div className="pm-link-expiry__line">{stopsLine(end)}</div>}
    </div>
  );
}
