// Reviewing a fact: still right, changed, or no longer true, always with what was checked.
import { useState } from "react";
import { Button, Choices, Field, TextArea } from "../../ui";
import type { Fact, ReviewAction, ReviewSend } from "../client";
import { useSending } from "../sending";
import {
  EVIDENCE_MAX,
  FACT_MAX,
  REVIEW_BUTTONS,
  REVIEW_CHOICES,
  evidencePlaceholder,
  reviewProblem,
} from "./facts";

export interface ReviewFormProps {
  fact: Fact;
  send(review: ReviewSend): Promise<unknown>;
  onDone(): void;
  onCancel(): void;
}

export function ReviewForm({ fact, send, onDone, onCancel }: ReviewFormProps) {
  const sending = useSending();
  const [action, setAction] = useState<ReviewAction>("confirm");
  const [evidence, setEvidence] = useState("");
  const [text, setText] = useState(fact.text);
  const busy = sending.busy;
  const problem = reviewProblem(action, evidence, text, fact.text);

  const submit = async () => {
    if (problem) return;
    const review = {
      action,
      evidence: evidence.trim(),
      ...(action === "update" ? { text: text.trim() } : {}),
    };
    await sending.send(() => send(review), onDone);
  };

  return (
    <form
      className="kb-fact-form"
      aria-label="Review this fact"
      onSubmit={(event) => {
        event.preventDefault();
        void submit();
      }}
    >
      <Choices
        legend="Is it still right?"
        options={REVIEW_CHOICES.map((c) => ({ id: c.action, label: c.label, detail: c.detail }))}
        value={action}
        onChange={(id) => setAction(id as ReviewAction)}
      />
      {action === "update" && (
        <Field label="What it is now">
          <TextArea
            rows={3}
            maxLength={FACT_MAX}
            value={text}
            onChange={(event) => setText(event.target.value)}
          />
        </Field>
      )}
      <Field label="Evidence">
        <TextArea
          rows={2}
          maxLength={EVIDENCE_MAX}
          placeholder={evidencePlaceholder(action)}
          value={evidence}
          onChange={(event) => setEvidence(event.target.value)}
        />
      </Field>
      <div className="kb-fact-form__actions">
        <Button variant="ghost" onClick={onCancel}>
          Cancel
        </Button>
        <Button
          type="submit"
          variant={action === "remove" ? "danger" : "primary"}
          disabled={busy || !!problem}
          title={problem ?? undefined}
        >
          {REVIEW_BUTTONS[action]}
        </Button>
      </div>
    </form>
  );
}
