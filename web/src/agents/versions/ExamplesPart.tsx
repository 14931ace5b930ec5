// What someone might ask the agent and what they get back, shown in the agent directory.
// Plain text: they are shown as typed.
import { useState } from "react";
import type { Member } from "../../lib/api/types";
import { Button, IconButton, TextArea, TextInput } from "../../ui";
import type { Example } from "../clients/configs";

export const MAX_EXAMPLES = 6;

interface ExamplesPartProps {
  examples: Example[];
  busy: boolean;
  /** Saves the whole list; resolves to the saved member, or undefined when refused. */
  onSave(examples: Example[]): Promise<Member | undefined>;
}

export function ExamplesPart({ examples, busy, onSave }: ExamplesPartProps) {
  const [request, setRequest] = useState("");
  const [outcome, setOutcome] = useState("");

  const add = async () => {
    const saved = await onSave([...examples, { request: request.trim(), outcome: outcome.trim() }]);
    if (!saved) return;
    setRequest("");
    setOutcome("");
  };

  return (
    <section className="pm-versions__part" aria-labelledby="pm-versions-examples">
      <h4 className="pm-versions__title" id="pm-versions-examples">
        Examples
      </h4>
      <p className="pm-admin-lead">
        What someone might ask, and what they get back. They show in the agent directory.
      </p>
      {examples.length > 0 && (
        <ul className="pm-admin-list" aria-label="Examples">
          {examples.map((e, i) => (
            <li key={i} className="pm-versions__row">
              <div className="pm-versions__text">
                <span className="pm-versions__name">“{e.request}”</span>
                {e.outcome && <span className="pm-versions__line">{e.outcome}</span>}
              </div>
              <IconButton
                icon="trash-2"
                label="Remove example"
                size="sm"
                disabled={busy}
                onClick={() => void onSave(examples.filter((_, j) => j !== i))}
              />
            </li>
          ))}
        </ul>
      )}
      {examples.length < MAX_EXAMPLES && (
        <form
          className="pm-versions__form"
          aria-label="New example"
          onSubmit={(e) => {
            e.preventDefault();
            if (request.trim() && !busy) void add();
          }}
        >
          <TextInput
            aria-label="Request"
            placeholder="Tighten the header on the settings page"
            value={request}
            onChange={(e) => setRequest(e.target.value)}
          />
          <TextArea
            aria-label="Outcome"
            placeholder="What it hands back"
            rows={2}
            value={outcome}
            onChange={(e) => setOutcome(e.target.value)}
          />
          <div className="pm-versions__actions">
            <Button type="submit" variant="secondary" disabled={!request.trim() || busy}>
              Add
            </Button>
          </div>
        </form>
      )}
    </section>
  );
}
