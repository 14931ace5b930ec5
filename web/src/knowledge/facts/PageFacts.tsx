// A page's Facts section: what people keep checked, the due ones marked, and adding one.
import { useMemo, useState } from "react";
import { useWorkspace } from "../../lib/live";
import { Button } from "../../ui";
import { knowledgeClient, type Fact, type Page } from "../client";
import { FactForm } from "./FactForm";
import { FactRow } from "./FactRow";
import { factsCount } from "./facts";
import "./facts.css";

export interface PageFactsProps {
  page: Pick<Page, "id" | "canEdit">;
  entries: readonly Fact[];
  /** A fact was added, edited or reviewed: the page should load again. */
  onChanged(): void;
  now?: Date;
}

export function PageFacts({ page, entries, onChanged, now }: PageFactsProps) {
  const ws = useWorkspace();
  const client = useMemo(() => knowledgeClient(ws.api), [ws.api]);
  const [adding, setAdding] = useState(false);
  if (entries.length === 0 && !page.canEdit) return null;
  return (
    <section className="kb-facts" aria-label="Facts">
      <header className="kb-facts__head">
        <h3>Facts</h3>
        <span className="kb-facts__count">{factsCount(entries)}</span>
        {page.canEdit && !adding && (
          <Button size="sm" variant="secondary" icon="plus" onClick={() => setAdding(true)}>
            Add a fact
          </Button>
        )}
      </header>
      {adding && (
        <FactForm
          initial={{ text: "", ownerId: ws.me?.id ?? null }}
          submitLabel="Add it"
          save={(fields) => client.addEntry(page.id, fields)}
          onDone={() => {
            setAdding(false);
            onChanged();
          }}
          onCancel={() => setAdding(false)}
        />
      )}
      {entries.length > 0 && (
        <ul className="kb-facts__list">
          {entries.map((fact) => (
            <FactRow
              key={fact.id}
              fact={fact}
              client={client}
              canEdit={page.canEdit}
              onChanged={onChanged}
              now={now}
            />
          ))}
        </ul>
      )}
    </section>
  );
}
