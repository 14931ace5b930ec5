// The "Who" step: who is invited, who can join, the reminder, a note and telling everyone.
import { useState } from "react";
import { Button, Choices, Field, Select, TextArea } from "../../../ui";
import { PeoplePicker } from "../PeoplePicker";
import { reminderChoices } from "../schedule";
import { guestNote, placeNote, type Draft } from "./draft";

export const NOTE_MAX = 2000;
const REMIND_OFF = "off";

const LINK_GUESTS =
  "People without an account can ask to join from a browser, with their full name. Someone in the huddle lets them in, and their name is kept with its record.";
const LINK_NO_GUESTS =
  "An owner hasn't let people without an account in yet (Settings › Huddles). Until then, the link only works for the people invited.";

export interface WhoStepProps {
  draft: Draft;
  onChange(patch: Partial<Draft>): void;
  /** The date and title, which lead back to "When". */
  recap: string;
  onBack(): void;
  /** The conversation it lives in ("#design", "this conversation"), with its members. */
  conversation: { place: string; memberIds: readonly string[] } | null;
  counts: ReadonlyMap<string, number>;
  displayName(id: string): string;
  /** The feature `huddle-links` is on; `linkGuests` lets people without an account in. */
  links: boolean;
  linkGuests: boolean;
  notify: { shown: boolean; label: string; checked: boolean; onChange(on: boolean): void };
}

export function WhoStep(props: WhoStepProps) {
  const { draft, onChange, conversation, notify } = props;
  const [noteOpen, setNoteOpen] = useState(draft.note !== "");
  const outside = conversation
    ? draft.chosen.filter((id) => !conversation.memberIds.includes(id)).map(props.displayName)
    : [];
  const guests = conversation ? guestNote(outside, conversation.place) : null;
  return (
    <div className="hd-who">
      <button type="button" className="hd-who__recap" onClick={props.onBack}>
        {props.recap}
      </button>
      <p className="hd-who__place">{placeNote(conversation?.place ?? null)}</p>
      <PeoplePicker
        chosen={draft.chosen}
        onChange={(chosen) => onChange({ chosen })}
        counts={props.counts}
        conversation={conversation}
      />
      {guests && <p className="hd-who__guests">{guests}</p>}
      {props.links && (
        <Choices
          legend="Who can join"
          value={draft.access}
          onChange={(id) => onChange({ access: id as Draft["access"] })}
          options={[
            {
              id: "invited",
              label: conversation ? `Invited and ${conversation.place}` : "Only people invited",
            },
            {
              id: "link",
              label: "Anyone with the link",
              detail: props.linkGuests ? LINK_GUESTS : undefined,
              warning: props.linkGuests ? undefined : LINK_NO_GUESTS,
            },
          ]}
        />
      )}
      <Field label="Remind">
        <Select
          aria-label="Remind"
          options={reminderChoices().map((c) => ({
            value: c.value === null ? REMIND_OFF : String(c.value),
            label: c.label,
          }))}
          value={draft.remind === null ? REMIND_OFF : String(draft.remind)}
          onChange={(e) =>
            onChange({ remind: e.target.value === REMIND_OFF ? null : Number(e.target.value) })
          }
        />
      </Field>
      {noteOpen ? (
        <Field label="Note">
          <TextArea
            rows={3}
            value={draft.note}
            maxLength={NOTE_MAX}
            placeholder="An agenda, a link, what to bring"
            onChange={(e) => onChange({ note: e.target.value })}
          />
        </Field>
      ) : (
        <Button variant="ghost" size="sm" icon="plus" onClick={() => setNoteOpen(true)}>
          Add a note
        </Button>
      )}
      {notify.shown && (
        <label className="hd-who__notify">
          <input
            type="checkbox"
            checked={notify.checked}
            onChange={(e) => notify.onChange(e.target.checked)}
          />
          <span>
            <span className="hd-who__notify-label">{notify.label}</span>
            <span className="hd-who__notify-detail">
              In Pellmora and on their phones, with the time, how it repeats, and Going or
              Can&apos;t buttons.
            </span>
          </span>
        </label>
      )}
    </div>
  );
}
