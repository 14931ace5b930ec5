// One fact: its text, whether it is due or when it was checked, who keeps it, its context, and
// the review, edit and reviews-history actions the viewer may use.
import { useState } from "react";
import { errorText } from "../../lib/api";
import { shortStamp } from "../../lib/dates";
import { useWorkspace } from "../../lib/live";
import { Badge, Button } from "../../ui";
import type { Fact, FactReview, KnowledgeClient } from "../client";
import { FactForm } from "./FactForm";
import { ReviewForm } from "./ReviewForm";
import {
  EDIT_NOTE,
  ESTABLISH_NOTE,
  NO_REVIEWS,
  REVIEW_ACTION_LABELS,
  contextChips,
  factState,
  isEstablished,
  keeperLine,
  quotedEvidence,
} from "./facts";

export interface FactRowProps {
  fact: Fact;
  client: KnowledgeClient;
  /** The viewer may edit the page: they edit facts and review any of them. */
  canEdit: boolean;
  onChanged(): void;
  now?: Date;
}

type Open = "none" | "review" | "edit";

export function FactRow({ fact, client, canEdit, onChanged, now = new Date() }: FactRowProps) {
  const ws = useWorkspace();
  const [open, setOpen] = useState<Open>("none");
  const name = (id: string) => ws.displayName(id);
  const state = factState(fact, name, now);
  const keeper = keeperLine(fact.ownerId, ws.me?.id, name);
  const evidence = quotedEvidence(fact.evidence);
  const chips = contextChips(fact.context);
  const mayReview = canEdit || (!!fact.ownerId && fact.ownerId === ws.me?.id);
  const due = state.kind === "due";
  const done = () => {
    setOpen("none");
    onChanged();
  };

  return (
    <li className="kb-fact" data-due={due || undefined}>
      <p className="kb-fact__text">{fact.text}</p>
      <div className="kb-fact__meta">
        {state.kind === "due" && (
          <span className="kb-chip kb-chip--gold" title={state.title}>
            {state.text}
          </span>
        )}
        {state.kind === "checked" && (
          <span title={state.title || undefined}>
            Checked {state.time} by {state.by}
          </span>
        )}
        {state.kind === "added" && (
          <span>
            Added {state.time} by {state.by}
          </span>
        )}
        {keeper && <span>{keeper}</span>}
        {evidence && <span className="kb-fact__evidence">{evidence}</span>}
      </div>
      {chips.length > 0 && (
        <div className="kb-fact__chips">
          {chips.map((chip) => (
            <span key={chip.text} title={chip.title}>
              <Badge tone={chip.tone ?? "neutral"}>{chip.text}</Badge>
            </span>
          ))}
          {!isEstablished(fact.context) && <span className="kb-facts__note">{ESTABLISH_NOTE}</span>}
        </div>
      )}
      {open === "none" && (
        <div className="kb-fact__actions">
          {mayReview && (
            <Button
              size="sm"
              variant={due ? "primary" : "secondary"}
              onClick={() => setOpen("review")}
            >
              Review
            </Button>
          )}
          {canEdit && (
            <Button size="sm" variant="ghost" onClick={() => setOpen("edit")}>
              Edit
            </Button>
          )}
          <Reviews fact={fact} client={client} now={now} />
        </div>
      )}
      {open === "review" && (
        <ReviewForm
          fact={fact}
          send={(review) => client.review(fact.id, review)}
          onDone={done}
          onCancel={() => setOpen("none")}
        />
      )}
      {open === "edit" && (
        <FactForm
          initial={{ text: fact.text, ownerId: fact.ownerId }}
          submitLabel="Save"
          note={EDIT_NOTE}
          save={(fields) => client.editEntry(fact.id, fields)}
          onDone={done}
          onCancel={() => setOpen("none")}
        />
      )}
    </li>
  );
}

function Reviews({ fact, client, now }: { fact: Fact; client: KnowledgeClient; now: Date }) {
  const ws = useWorkspace();
  const [reviews, setReviews] = useState<FactReview[] | "loading" | { error: string } | null>(null);
  const toggle = () => {
    if (reviews) {
      setReviews(null);
      return;
    }
    setReviews("loading");
    client
      .reviews(fact.id)
      .then(setReviews, (error: unknown) => setReviews({ error: errorText(error) }));
  };
  return (
    <>
      <Button size="sm" variant="ghost" aria-expanded={!!reviews} onClick={toggle}>
        Its reviews
      </Button>
      {reviews === "loading" && <p className="kb-facts__note">Loading…</p>}
      {reviews && typeof reviews === "object" && "error" in reviews && (
        <p className="kb-facts__error" role="alert">
          {reviews.error}
        </p>
      )}
      {Array.isArray(reviews) &&
        (reviews.length === 0 ? (
          <p className="kb-facts__note">{NO_REVIEWS}</p>
        ) : (
          <ul className="kb-fact__reviews" aria-label="Its reviews">
            {reviews.map((r) => (
              <li key={r.id}>
                <span>
                  <strong>{REVIEW_ACTION_LABELS[r.action]}</strong>
                  {r.reviewedBy ? ` by ${ws.displayName(r.reviewedBy)}` : ""}
                  {` · ${shortStamp(r.createdAt, now)}`}
                </span>
                {r.evidence && <span className="kb-fact__evidence">{r.evidence}</span>}
                {r.action === "update" && r.beforeText && (
                  <span className="kb-facts__note">Was: {r.beforeText}</span>
                )}
              </li>
            ))}
          </ul>
        ))}
    </>
  );
}
