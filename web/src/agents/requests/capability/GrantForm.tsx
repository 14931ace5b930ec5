// "Grant it": the permission in words and how long it lasts.
import { useState } from "react";
import { Button, Field, Select, TextArea } from "../../../ui";
import { GRANT_DURATIONS, GRANT_MAX, grantEnd } from "./texts";

export interface GrantFormProps {
  agent: string;
  initial: string;
  busy: boolean;
  onCancel: () => void;
  onSave: (text: string, expiresAt: string | null) => void;
  now?: () => Date;
}

export function GrantForm({
  agent,
  initial,
  busy,
  onCancel,
  onSave,
  now = () => new Date(),
}: GrantFormProps) {
  const [text, setText] = useState(initial.slice(0, GRANT_MAX));
  const [days, setDays] = useState("0");
  const trimmed = text.trim();
  return (
    <form
      className="pm-capreq__grant"
      onSubmit={(event) => {
        event.preventDefault();
        if (trimmed && !busy) onSave(trimmed, grantEnd(Number(days), now()));
      }}
    >
      <Field
        label="The permission"
        hint={`This tells ${agent} what it may do. To let it run a command, also allow the command in its settings.`}
      >
        <TextArea
          rows={3}
          maxLength={GRANT_MAX}
          value={text}
          onChange={(event) => setText(event.target.value)}
        />
      </Field>
      <Field label="How long">
        <Select
          aria-label="How long"
          options={GRANT_DURATIONS}
          value={days}
          onChange={(event) => setDays(event.target.value)}
        />
      </Field>
      <div className="pm-capreq__actions">
        <Button size="sm" variant="secondary" onClick={onCancel}>
          Cancel
        </Button>
        <Button size="sm" type="submit" disabled={!trimmed || busy}>
          Save permission
        </Button>
      </div>
    </form>
  );
}
