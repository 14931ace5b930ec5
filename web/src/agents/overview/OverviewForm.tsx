// The Overview fields its managers edit, bound to the agent's draft.
import { useId } from "react";
import { Field, TextArea, TextInput, Toggle } from "../../ui";
import { useAgentDraft } from "../draft";
import {
  PURPOSE_MAX,
  STARTER_MAX,
  STARTER_PLACEHOLDERS,
  starterFields,
  typedHandle,
  typeStarter,
} from "./fields";
import { DETAILED_TEXT, INSTRUCTIONS_HINT, PURPOSE_HINT, STARTERS_HINT } from "./texts";

export function OverviewForm() {
  const { values, errors, set } = useAgentDraft();
  const id = useId();
  return (
    <div className="pm-overview__form">
      <section className="pm-overview__group" aria-labelledby={`${id}-identity`}>
        <h4 className="pm-overview__group-title" id={`${id}-identity`}>
          Identity
        </h4>
        <div className="pm-overview__pair">
          <Field label="Name" error={errors.name}>
            <TextInput
              value={values.name}
              autoComplete="off"
              onChange={(e) => set({ name: e.target.value })}
            />
          </Field>
          <Field label="Handle" hint="How people mention it." error={errors.handle}>
            <div className="pm-overview__handle-input">
              <span aria-hidden="true">@</span>
              <TextInput
                value={values.handle}
                autoComplete="off"
                autoCapitalize="off"
                spellCheck={false}
                onChange={(e) => set({ handle: typedHandle(e.target.value) })}
              />
            </div>
          </Field>
        </div>
      </section>
      <Field label="Purpose" hint={PURPOSE_HINT}>
        <TextInput
          value={values.purpose}
          maxLength={PURPOSE_MAX}
          placeholder="Research"
          onChange={(e) => set({ purpose: e.target.value })}
        />
      </Field>
      <Field label="Instructions" hint={INSTRUCTIONS_HINT}>
        <TextArea
          value={values.instructions}
          rows={7}
          placeholder="What this agent is for, how it should work, and what it should never do."
          onChange={(e) => set({ instructions: e.target.value })}
        />
      </Field>
      <section className="pm-overview__group" aria-labelledby={`${id}-answers`}>
        <h4 className="pm-overview__group-title" id={`${id}-answers`}>
          Answers
        </h4>
        <Toggle
          label="Detailed answers"
          detail={DETAILED_TEXT}
          checked={values.verbose}
          onChange={(verbose) => set({ verbose })}
        />
      </section>
      <section className="pm-overview__group" aria-labelledby={`${id}-starters`}>
        <h4 className="pm-overview__group-title" id={`${id}-starters`}>
          Suggested questions
        </h4>
        <p className="pm-overview__hint">{STARTERS_HINT}</p>
        <div className="pm-overview__starters">
          {starterFields(values.starters).map((text, i) => (
            <TextInput
              // By place: the field being typed in keeps its focus as the list grows and shrinks.
              key={i}
              aria-label={`Suggested question ${i + 1}`}
              value={text}
              maxLength={STARTER_MAX}
              placeholder={STARTER_PLACEHOLDERS[i]}
              onChange={(e) => set({ starters: typeStarter(values.starters, i, e.target.value) })}
            />
          ))}
        </div>
      </section>
    </div>
  );
}
