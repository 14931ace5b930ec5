// "Are you going?": the viewer's answer to a meeting, sent as soon as it is picked.
import { useId, useState } from "react";
import { errorText } from "../../lib/api";
import { useMeetings } from "./MeetingsProvider";
import type { Meeting, Rsvp } from "./types";
import "./meetings.css";

const ANSWERS: readonly { response: Exclude<Rsvp, "none">; label: string }[] = [
  { response: "yes", label: "Going" },
  { response: "maybe", label: "Maybe" },
  { response: "no", label: "Can't" },
];

export function RsvpControl({ meeting }: { meeting: Meeting }) {
  const { api, upsert } = useMeetings();
  const [sending, setSending] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const labelId = useId();
  const answer = async (response: Exclude<Rsvp, "none">) => {
    setSending(true);
    setError(null);
    try {
      upsert(await api.answer(meeting.id, response));
    } catch (e) {
      setError(errorText(e));
    } finally {
      setSending(false);
    }
  };
  return (
    <div className="hd-rsvp" role="group" aria-labelledby={labelId}>
      <span className="hd-rsvp__label" id={labelId}>
        Are you going?
      </span>
      {ANSWERS.map(({ response, label }) => (
        <button
          key={response}
          type="button"
          className="hd-rsvp__answer"
          aria-pressed={meeting.myResponse === response}
          disabled={sending}
          onClick={() => void answer(response)}
        >
          {label}
        </button>
      ))}
      {error && (
        <span className="hd-rsvp__error" role="alert">
          {error}
        </span>
      )}
    </div>
  );
}
