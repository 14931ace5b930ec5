import { Choices, Field, Select, TextArea } from "../../ui";
import { CheckRow } from "../abilities/parts";
import {
  AWAY_NOTE_MAX,
  INSTRUCTIONS_MAX,
  PLACES,
  PLAN_MODES,
  togglePlace,
  waitChoices,
  type Plan,
  type PlanMode,
} from "./plan";
import "../abilities/abilities.css";
import "./standins.css";

export interface PlanEditorProps {
  plan: Plan;
  onChange(plan: Plan): void;
  /** The person's first name, for the away note's hint and example. */
  first: string;
}

/** When it steps in, where, what it should know and the away note. */
export function PlanEditor({ plan, onChange, first }: PlanEditorProps) {
  const set = (fields: Partial<Plan>) => onChange({ ...plan, ...fields });
  return (
    <div className="pm-standin-plan">
      <Choices
        legend="When it steps in"
        options={PLAN_MODES.map((m) => ({ id: m.id, label: m.label, detail: m.detail }))}
        value={plan.mode}
        onChange={(mode) => set({ mode: mode as PlanMode })}
      />
      {plan.mode === "unanswered" && (
        <Field
          label="Wait for you"
          hint="Then it replies, unless you answered, reacted or read the message first."
        >
          <Select
            aria-label="Wait for you"
            options={waitChoices(plan.waitMinutes).map((w) => ({
              value: String(w.minutes),
              label: w.label,
            }))}
            value={String(plan.waitMinutes)}
            onChange={(e) => set({ waitMinutes: Number(e.target.value) })}
          />
        </Field>
      )}
      <fieldset className="pm-standin-plan__places">
        <legend className="pm-standin-plan__legend">Where it replies for you</legend>
        <p className="pm-standin-plan__sub">Never to agents, and once per message.</p>
        <div className="pm-abilities__checks">
          {PLACES.map((p) => (
            <CheckRow
              key={p.id}
              label={p.label}
              detail={p.detail}
              checked={plan.places.includes(p.id)}
              onChange={(on) => set({ places: togglePlace(plan.places, p.id, on) })}
            />
          ))}
        </div>
      </fieldset>
      <Field
        label="What it should know"
        hint="Your words, which it follows: who to point people to, what it may say. It never commits to anything for you unless you say it may."
      >
        <TextArea
          rows={4}
          maxLength={INSTRUCTIONS_MAX}
          placeholder="I'm on leave until Monday. For hollin-api questions, point people to Joren. Don't commit to dates."
          value={plan.instructions}
          onChange={(e) => set({ instructions: e.target.value })}
        />
      </Field>
      <Field
        label="Away note"
        hint={`Posted as it is, at once, while your computers are off. Then it follows up with a real answer when one is back. Empty: "${first} is away until …".`}
      >
        <TextArea
          rows={2}
          maxLength={AWAY_NOTE_MAX}
          placeholder={`${first} is on leave until Monday 27 October. For anything urgent, ask Joren.`}
          value={plan.awayNote}
          onChange={(e) => set({ awayNote: e.target.value })}
        />
      </Field>
    </div>
  );
}
